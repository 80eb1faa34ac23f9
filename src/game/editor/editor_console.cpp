// The console's commands and queries for custom levels: editing the open level (editor ...),
// share codes, and playing a level from the levels folder. Pieces are numbered from 1 here.
#include <sstream>

#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/scene/scene_files.h"
#include "game/editor/builtin_copy.h"
#include "game/editor/custom_play.h"
#include "game/editor/editor_session.h"
#include "game/editor/level_library.h"
#include "game/editor/share_code.h"
#include "game/register.h"

namespace game {

namespace {

using engine::Console;
using engine::ConsoleError;

// Looks the document up through the session on each call, since open() gives the session another
// document.
EditorDocument& doc(Console& c) {
  return EditorSession::of(c.world()).document();
}

// Turns a number counted from 1 into an index from 0. With three pieces "3" gives 2, while "0" and
// "4" throw; without the lower test 0 would pass and wrap round to a huge index.
size_t pieceIndex(Console& c, const std::string& word) {
  const long n = Console::parseInt(word, "a piece number");
  const size_t count = doc(c).level().pieces.size();
  if (n < 1 || static_cast<size_t>(n) > count)
    throw ConsoleError("no piece " + word + " (the level has " + std::to_string(count) +
                       (count == 1 ? " piece)" : " pieces)"));
  return static_cast<size_t>(n - 1);
}

// Turns a refused edit into a console error with the document's own message, so a command line
// that calls it goes on only after success.
void require(const EditResult& r) {
  if (!r) throw ConsoleError(r.error);
}

// The count includes the subcommand itself, which is a[0]: "move N X Z" needs 4.
void needArgs(const Console::Args& a, size_t n, const char* usage) {
  if (a.size() != n) throw ConsoleError(std::string("usage: editor ") + usage);
}

// A stream drops trailing zeros, which std::to_string would keep: 2.5 prints as "2.5" and not
// "2.500000". The default precision gives six significant digits.
std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Prints kind, X, Z and angle in the order the place command takes them, then width and depth for
// a sizable kind, then the points as X Z pairs. A sizable piece at 250 and -100 cm, turned by 90
// degrees and 400 by 40 cm in size, reads "2.5 -1 90 4 0.4" after its name.
std::string describe(const Piece& p) {
  const PieceTraits& t = traitsOf(p.kind);
  std::string s = std::string(t.name) + " " + number(metres(p.x)) + " " + number(metres(p.z)) +
                  " " + std::to_string(p.angle);
  if (t.sizable) s += " " + number(metres(p.width)) + " " + number(metres(p.depth));
  for (const PiecePoint& q : p.points) s += " " + number(metres(q.x)) + " " + number(metres(q.z));
  return s;
}

// The folder is known when the world's scenes come from files; with another kind of scene source
// the cast gives null and the command fails.
std::filesystem::path dataDirOf(Console& c) {
  if (auto* files = dynamic_cast<engine::SceneFiles*>(c.world().sceneSource())) return files->dataDir();
  throw ConsoleError("the game's data folder is not known in this run");
}

// Callers may use *r.level without a test, because a read that gave no level has already thrown.
LevelRead loadOrFail(Console& c, const std::string& id) {
  LevelRead r = LevelLibrary::of(c.world()).load(id);
  if (!r.level) throw ConsoleError(r.error);
  return r;
}

// Finds the branch by the first word, checks the number of words, then parses and applies the
// edit. Failures leave as ConsoleError. Reading a[0] relies on the command being registered with
// at least one argument.
void editorCommand(Console& c, const Console::Args& a) {
  const std::string& op = a[0];
  // The branches that call open() do not touch d afterwards, as it refers to the document the
  // session held before.
  EditorDocument& d = doc(c);
  if (op == "new") {
    needArgs(a, 1, "new");
    EditorSession::of(c.world()).open(EditorDocument());
  } else if (op == "open") {
    needArgs(a, 2, "open NAME");
    LevelRead r = loadOrFail(c, a[1]);
    EditorSession::of(c.world()).open(EditorDocument(std::move(*r.level), a[1]));
  } else if (op == "copy-level") {
    needArgs(a, 2, "copy-level N");
    const long n = Console::parseInt(a[1], "a level number");
    LevelRead r = builtInLevelAsCustom(dataDirOf(c), static_cast<int>(n));
    if (!r.level) throw ConsoleError(r.error);
    // No id is passed, unlike for "open": the copy is not tied to a level file until it is saved
    // under a name.
    EditorSession::of(c.world()).open(EditorDocument(std::move(*r.level)));
  } else if (op == "place") {
    needArgs(a, 5, "place PIECE X Z ANGLE");
    std::optional<PieceKind> kind = pieceKindNamed(a[1]);
    if (!kind) throw ConsoleError("unknown piece '" + a[1] + "' (pieces: " + pieceNameList() + ")");
    EditResult r = d.place(*kind, Console::parseFloat(a[2], "X in metres"),
                           Console::parseFloat(a[3], "Z in metres"),
                           Console::parseFloat(a[4], "an angle in degrees"));
    require(r);
    // place() gives an index on each success, so r.piece is set once require() has passed. For a
    // start or bay the level already had, it is the number of that piece, not of a new one.
    c.out() << "piece " << (*r.piece + 1) << std::endl;
  } else if (op == "delete") {
    needArgs(a, 2, "delete N");
    require(d.remove(pieceIndex(c, a[1])));
  } else if (op == "move") {
    needArgs(a, 4, "move N X Z");
    require(d.move(pieceIndex(c, a[1]), Console::parseFloat(a[2], "X in metres"),
                   Console::parseFloat(a[3], "Z in metres")));
  } else if (op == "rotate") {
    needArgs(a, 3, "rotate N ANGLE");
    require(d.rotate(pieceIndex(c, a[1]), Console::parseFloat(a[2], "an angle in degrees")));
  } else if (op == "resize") {
    needArgs(a, 4, "resize N WIDTH DEPTH");
    require(d.resize(pieceIndex(c, a[1]), Console::parseFloat(a[2], "a width in metres"),
                     Console::parseFloat(a[3], "a depth in metres")));
  } else if (op == "points") {
    // The word "points", the piece number and whole X Z pairs add up to an even count: "points 2 0
    // 0 5 0" has 6 words. How many points the kind allows is checked by setPoints.
    if (a.size() < 4 || a.size() % 2 != 0) throw ConsoleError("usage: editor points N X Z [X Z ...]");
    std::vector<std::pair<double, double>> pts;
    for (size_t i = 2; i + 1 < a.size(); i += 2)
      pts.emplace_back(Console::parseFloat(a[i], "X in metres"), Console::parseFloat(a[i + 1], "Z in metres"));
    require(d.setPoints(pieceIndex(c, a[1]), pts));
  } else if (op == "undo" || op == "redo") {
    needArgs(a, 1, "undo|redo");
    if (!(op == "undo" ? d.undo() : d.redo())) throw ConsoleError("nothing to " + op);
  } else if (op == "time") {
    needArgs(a, 2, "time SECONDS");
    require(d.setTimeLimit(static_cast<int32_t>(Console::parseInt(a[1], "seconds"))));
  } else if (op == "name") {
    needArgs(a, 2, "name NAME");
    require(d.setName(a[1]));
  } else if (op == "theme") {
    needArgs(a, 2, "theme NAME");
    require(d.setTheme(a[1]));
  } else if (op == "yard") {
    needArgs(a, 3, "yard WIDTH DEPTH");
    require(d.setYardSize(Console::parseFloat(a[1], "a width in metres"),
                          Console::parseFloat(a[2], "a depth in metres")));
  } else if (op == "grid") {
    needArgs(a, 2, "grid on|off|STEP");
    // The words on and off leave the step as it is, and a number sets the step without switching
    // snapping on.
    if (a[1] == "on" || a[1] == "off") d.setSnapping(a[1] == "on");
    else d.setGridStep(centimetres(Console::parseFloat(a[1], "a grid step in metres")));
  } else if (op == "select") {
    if (a.size() < 2) throw ConsoleError("usage: editor select all|none|N [N ...]");
    if (a[1] == "all") {
      d.selectAll();
    } else if (a[1] == "none") {
      d.clearSelection();
    } else {
      // The old selection goes first and numbers are then added one by one. In a level of five
      // pieces "select 1 2 99" reports 99 and leaves 1 and 2 selected.
      d.clearSelection();
      for (size_t i = 1; i < a.size(); ++i) d.select(pieceIndex(c, a[i]), true);
    }
  } else if (op == "move-selection") {
    needArgs(a, 3, "move-selection DX DZ");
    require(d.moveSelectionBy(Console::parseFloat(a[1], "DX in metres"), Console::parseFloat(a[2], "DZ in metres")));
  } else if (op == "rotate-selection") {
    needArgs(a, 2, "rotate-selection STEPS");
    require(d.rotateSelectionBy(static_cast<int>(Console::parseInt(a[1], "a number of 15 degree steps"))));
  } else if (op == "delete-selection") {
    needArgs(a, 1, "delete-selection");
    require(d.removeSelection());
  } else if (op == "save") {
    needArgs(a, 2, "save NAME");
    if (std::string e = LevelLibrary::of(c.world()).save(a[1], d.level()); !e.empty()) throw ConsoleError(e);
    // Reached when the file has been written; after a failed save the document keeps its former id
    // and its modified mark.
    d.setId(a[1]);
    d.markSaved();
  } else if (op == "play") {
    needArgs(a, 1, "play");
    // A test drive: its result is not kept.
    if (std::string e = playCustomLevel(c.world(), {}, d.level()); !e.empty()) throw ConsoleError(e);
  } else {
    throw ConsoleError("unknown editor command '" + op +
                       "' (new, open, copy-level, place, delete, move, rotate, resize, points, undo, "
                       "redo, time, name, theme, yard, grid, select, move-selection, "
                       "rotate-selection, delete-selection, save, play)");
  }
}

}  // namespace

void addEditorConsoleCommands(Console& console) {
  // The limit of 40 words includes the subcommand, so one "select" takes up to 39 pieces and one
  // "points" up to 19 pairs (2 + 2 * 19 = 40).
  console.addCommand("editor", 1, 40, editorCommand);
  console.addCommand("share-code", 1, 1, [](Console& c, const Console::Args& a) {
    LevelRead r = loadOrFail(c, a[0]);
    std::vector<LevelProblem> problems = checkLevel(*r.level);
    if (!problems.empty()) throw ConsoleError(problems.front().message);
    c.out() << encodeShareCode(*r.level) << std::endl;
  });
  // Saves the code's level in the levels folder (as NAME, or an id made from its name) and
  // opens it in the editor.
  console.addCommand("import-code", 1, 2, [](Console& c, const Console::Args& a) {
    ShareCodeRead r = decodeShareCode(a[0]);
    if (!r.level) throw ConsoleError(r.error);
    LevelLibrary& lib = LevelLibrary::of(c.world());
    const std::string id = a.size() > 1 ? a[1] : lib.freeIdFor(r.level->name);
    // Saving comes before opening: a failed save leaves the open document alone, and the level is
    // moved away in the next step.
    if (std::string e = lib.save(id, *r.level); !e.empty()) throw ConsoleError(e);
    EditorSession::of(c.world()).open(EditorDocument(std::move(*r.level), id));
    c.out() << "imported " << id << std::endl;
  });
  console.addCommand("play-custom", 1, 1, [](Console& c, const Console::Args& a) {
    LevelRead r = loadOrFail(c, a[0]);
    // The id goes along here, so a completion is offered as the level's best result, unlike with
    // "editor play".
    if (std::string e = playCustomLevel(c.world(), a[0], std::move(*r.level)); !e.empty())
      throw ConsoleError(a[0] + ": " + e);
  });
  console.addCommand("delete-level", 1, 1, [](Console& c, const Console::Args& a) {
    if (std::string e = LevelLibrary::of(c.world()).remove(a[0]); !e.empty()) throw ConsoleError(e);
  });

  console.addQuery("editor-pieces", 0, [](Console& c, const Console::Args&) {
    return std::to_string(doc(c).level().pieces.size());
  });
  console.addQuery("editor-piece", 1, [](Console& c, const Console::Args& a) {
    return describe(doc(c).level().pieces[pieceIndex(c, a[0])]);
  });
  console.addQuery("editor-check", 0, [](Console& c, const Console::Args&) -> std::string {
    std::vector<LevelProblem> problems = checkLevel(doc(c).level());
    if (problems.empty()) return "ok";
    std::string s;
    // The space is put before each message but the first, so the line has none at either end from
    // the joining. The selection and level lists below are built in the same way.
    for (const LevelProblem& p : problems) s += (s.empty() ? "" : " ") + p.message;
    return s;
  });
  console.addQuery("editor-level", 0, [](Console& c, const Console::Args&) {
    const CustomLevel& l = doc(c).level();
    // A yard of 2000 by 3000 cm with 60 seconds and no theme reads "NAME | 60 s | 20 x 30 m |
    // default".
    return l.name + " | " + std::to_string(l.timeLimit) + " s | " + number(metres(l.yardWidth)) +
           " x " + number(metres(l.yardDepth)) + " m | " + (l.theme.empty() ? "default" : l.theme);
  });
  console.addQuery("editor-selection", 0, [](Console& c, const Console::Args&) -> std::string {
    std::string s;
    // The selection is an ordered set, so the numbers rise whatever order the pieces were picked
    // in.
    for (size_t i : doc(c).selection()) s += (s.empty() ? "" : " ") + std::to_string(i + 1);
    return s.empty() ? "none" : s;
  });
  console.addQuery("editor-undo-steps", 0, [](Console& c, const Console::Args&) {
    return std::to_string(doc(c).undoDepth());
  });
  console.addQuery("custom-levels", 0, [](Console& c, const Console::Args&) -> std::string {
    std::string s;
    for (const std::string& id : LevelLibrary::of(c.world()).ids()) s += (s.empty() ? "" : " ") + id;
    return s.empty() ? "none" : s;
  });
  console.addQuery("custom-best", 1, [](Console& c, const Console::Args& a) -> std::string {
    std::optional<CustomBest> b = LevelLibrary::of(c.world()).best(a[0]);
    if (!b) return "none";
    // Stars, seconds and hits in this order, for example "3 41.5 0".
    return std::to_string(b->stars) + " " + number(b->seconds) + " " + std::to_string(b->hits);
  });
  console.addQuery("custom-playing", 0, [](Console& c, const Console::Args&) -> std::string {
    const CustomPlay& p = CustomPlay::of(c.world());
    // Tested before the id, because the id is empty both for a test drive and when nothing is
    // played.
    if (!p.active()) return "none";
    return p.id().empty() ? "test-drive" : p.id();
  });
  console.addQuery("share-code", 1, [](Console& c, const Console::Args& a) {
    LevelRead r = loadOrFail(c, a[0]);
    // Encodes without the checkLevel step of the command of the same name, so a level that still
    // has problems reaches the encoder too.
    return encodeShareCode(*r.level);
  });
}

}  // namespace game
