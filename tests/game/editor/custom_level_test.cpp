// Custom levels: the file and what a bad one is told, and the checks before saving, sharing
// or playing.
#include <gtest/gtest.h>

#include "game/editor/custom_level.h"
#include "level_samples.h"

namespace {

using game::CustomLevel;
using game::PieceKind;

// Writing and parsing are checked against each other: the sample goes to text and back, and the
// comparison covers the whole level, so a field that only one side handles shows up as a
// difference.
TEST(LevelFile, ALevelReadsBackAsTheSameLevel) {
  const CustomLevel level = editor_samples::everyKind();
  const std::string text = game::levelFileText(level);
  game::LevelRead r = game::parseLevelFile(text, "mine.json");
  ASSERT_TRUE(r.level) << r.error;
  EXPECT_EQ(*r.level, level);
  // Metres in the file, as documented.
  EXPECT_NE(text.find("\"width\": 70.1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"piece\": \"soft-barrier\""), std::string::npos);
}

TEST(LevelFile, ValuesAreRoundedToCentimetresAndWholeDegrees) {
  // Each value sits off a whole unit: 40.004 m is 4000.4 cm and becomes 4000, 1.236 m is 123.6 cm
  // and becomes 124, and -0.004 m is -0.4 cm and becomes 0. The angle -90.4 rounds to -90 and is
  // then brought into one turn as 270.
  game::LevelRead r = game::parseLevelFile(R"({"format": "fourcorners-level", "version": 1,
      "name": "n", "yard": {"width": 40.004, "depth": 50}, "timeLimit": 60,
      "pieces": [{"piece": "cone", "x": 1.236, "z": -0.004, "angle": -90.4}]})",
                                           "f");
  ASSERT_TRUE(r.level) << r.error;
  EXPECT_EQ(r.level->yardWidth, 4000);
  EXPECT_EQ(r.level->pieces[0].x, 124);
  EXPECT_EQ(r.level->pieces[0].z, 0);
  EXPECT_EQ(r.level->pieces[0].angle, 270);
  EXPECT_EQ(r.level->theme, "");  // no theme: the default look
}

TEST(LevelFile, ABadFileIsToldWhereAndWhat) {
  // A valid beginning that ends in a comma, so a case only has to add its pieces and the closing
  // brace. Cases about the header itself spell out the whole file.
  const std::string head = R"({"format": "fourcorners-level", "version": 1, "name": "n",
      "yard": {"width": 40, "depth": 50}, "timeLimit": 60, )";
  // The text is a std::string because many cases join head with a literal, and a bare pointer to
  // that temporary would dangle. The messages are plain literals, so a pointer is enough for them.
  const struct {
    const char* why;
    std::string text;
    const char* message;
  } cases[] = {
      {"not JSON", "{\"format\": ", "f.json: not valid JSON"},
      {"not an object", "[1, 2]", "f.json: the file: not a JSON object"},
      {"another format", R"({"format": "scene", "version": 1})", "f.json: format: 'scene' is not a level file"},
      {"no format", R"({"version": 1})", "f.json: format: missing"},
      {"a newer version", R"({"format": "fourcorners-level", "version": 2})",
       "f.json: version: version 2 is not one this game reads (it reads 1)"},
      {"no name", R"({"format": "fourcorners-level", "version": 1, "yard": {"width": 40, "depth": 50}, "timeLimit": 60, "pieces": []})",
       "f.json: name: missing"},
      {"no pieces", head + R"("x": 1})", "f.json: pieces: missing"},
      {"pieces not a list", head + R"("pieces": {}})", "f.json: pieces: not a list"},
      {"a piece not an object", head + R"("pieces": [3]})", "f.json: pieces[0]: not an object"},
      {"an unknown piece", head + R"("pieces": [{"piece": "tree", "x": 0, "z": 0}]})",
       "f.json: pieces[0].piece: unknown piece 'tree' (pieces: start, bay, kerb"},
      {"x not a number", head + R"("pieces": [{"piece": "cone", "x": "1", "z": 0}]})",
       "f.json: pieces[0].x: not a number"},
      {"z missing", head + R"("pieces": [{"piece": "cone", "x": 1}]})", "f.json: pieces[0].z: missing"},
      {"a wall too thin", head + R"("pieces": [{"piece": "wall", "x": 0, "z": 0, "depth": 0.01}]})",
       "f.json: pieces[0].depth: 0.01 m is outside 0.1 m .. 400 m"},
      {"far out", head + R"("pieces": [{"piece": "cone", "x": 1e5, "z": 0}]})", "f.json: pieces[0].x:"},
      {"a route with too many points", head + R"("pieces": [{"piece": "checkpoints", "x": 0, "z": 0,
        "points": [[0,0],[0,1],[0,2],[0,3],[0,4],[0,5],[0,6],[0,7],[0,8]]}]})",
       "f.json: pieces[0].points: not a list of up to 8"},
      {"a bad point", head + R"("pieces": [{"piece": "traffic", "x": 0, "z": 0, "points": [[0,0],[1],[2,2]]}]})",
       "f.json: pieces[0].points[1]: not an [x, z] pair"},
      {"a loop too short", head + R"("pieces": [{"piece": "traffic", "x": 0, "z": 0, "points": [[0,0],[1,1]]}]})",
       "f.json: pieces[0].points: 2 given, a traffic takes 3 to 8"},
      {"half a second", R"({"format": "fourcorners-level", "version": 1, "name": "n", "yard": {"width": 40, "depth": 50}, "timeLimit": 60.5, "pieces": []})",
       "f.json: timeLimit: not a whole number of seconds"},
      {"no time at all", R"({"format": "fourcorners-level", "version": 1, "name": "n", "yard": {"width": 40, "depth": 50}, "timeLimit": 2, "pieces": []})",
       "f.json: timeLimit: 2 s is outside 10 .. 900 s"},
      {"a tiny yard", R"({"format": "fourcorners-level", "version": 1, "name": "n", "yard": {"width": 4, "depth": 50}, "timeLimit": 60, "pieces": []})",
       "f.json: yard: 4 m is outside 20 m .. 400 m"},
      {"a theme that is a path", R"({"format": "fourcorners-level", "version": 1, "name": "n", "theme": "../../etc", "yard": {"width": 40, "depth": 50}, "timeLimit": 60, "pieces": []})",
       "f.json: theme: '../../etc' is not a theme name"},
      {"a name with a line break", R"({"format": "fourcorners-level", "version": 1, "name": "a\nb", "yard": {"width": 40, "depth": 50}, "timeLimit": 60, "pieces": []})",
       "f.json: name: holds a control character"},
      {"deeply nested", std::string(100, '[') + std::string(100, ']'), "f.json:"},
  };
  for (const auto& c : cases) {
    game::LevelRead r = game::parseLevelFile(c.text, "f.json");
    EXPECT_FALSE(r.level) << c.why;
    // rfind with position 0 matches only at the very start, so an expected message may be cut
    // short but must begin with the file's name and the place of the error. The deeply nested case
    // fixes no more than the file's name.
    EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.why << ": " << r.error;
  }
}

// The checks' messages for a level with a start at (0, -20) and a bay at (0, 20) in a
// 40 x 60 m yard, after `change`.
std::vector<std::string> problemsAfter(void (*change)(CustomLevel&)) {
  // A plain function pointer is enough for the parameter, since the lambdas passed in capture
  // nothing. Every call builds a new level, so no case sees the changes of another.
  CustomLevel l;
  l.yardWidth = 4000;
  l.yardDepth = 6000;
  // The order matters to the cases below: the start is index 0 and the bay index 1, and a piece
  // pushed on afterwards is told as Piece 3, because the messages count from 1.
  l.pieces = {game::makePiece(PieceKind::Start, 0, -2000, 0),
              game::makePiece(PieceKind::Bay, 0, 2000, 0)};
  change(l);
  std::vector<std::string> out;
  for (const game::LevelProblem& p : game::checkLevel(l)) out.push_back(p.message);
  return out;
}

TEST(LevelChecks, EachProblemHasItsMessage) {
  using V = std::vector<std::string>;
  // The untouched level must have no problems, otherwise the messages below could not be put down
  // to the change each case makes.
  EXPECT_EQ(problemsAfter([](CustomLevel&) {}), V{});
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.erase(l.pieces.begin()); }),
            V{"The level has no start: place one."});
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.pop_back(); }),
            V{"The level has no bay: place one."});
  // The second bay stands 10 m to the side and clear of the other pieces, so the count is the only
  // thing to complain about.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::Bay, 1000, 0, 0)); }),
            V{"The level has 2 bays: keep one."});
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::Cone, 50, -1900, 0)); }),
            V{"Piece 3 (cone) overlaps the start."});
  // At 1.5 m from the bay's centre the car still reaches into it. At 2.48 m, in the next case, it
  // no longer does, which pins the edge between the two.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::ParkedCar, 150, 2000, 0)); }),
            V{"Piece 3 (parked-car) overlaps the bay."});
  // Beside the bay's lines, touching is not overlapping: a car park's row.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::ParkedCar, 248, 2000, 0)); }),
            V{});
  // The start and the bay on each other: told once.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces[1].z = -1800; }),
            V{"Piece 2 (bay) overlaps the start."});
  // A new wall is 10 m long, so from x 1600 it reaches 2100, past the yard's edge at 2000.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::Wall, 1600, 0, 0)); }),
            V{"Piece 3 (wall) reaches outside the yard."});
  // Turned a quarter, the same wall runs along z and fits.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) { l.pieces.push_back(game::makePiece(PieceKind::Wall, 1600, 0, 90)); }),
            V{});
  // A route's checkpoint outside the yard, another on the start.
  EXPECT_EQ(problemsAfter([](CustomLevel& l) {
              game::Piece route = game::makePiece(PieceKind::Checkpoints, 0, -1000, 0);
              // Points are offsets from the piece. The first lands on (0, -2000), the start's
              // centre, and the second on (1900, -1000), whose middle is inside the yard but whose
              // side crosses the edge at 2000. The yard message comes first although the point on
              // the start is listed first.
              route.points = {{0, -1000}, {1900, 0}};
              l.pieces.push_back(route);
            }),
            (V{"Piece 3 (checkpoints) reaches outside the yard.", "Piece 3 (checkpoints) overlaps the start."}));
}

TEST(LevelChecks, ANewLevelPassesAndKeepsToTheLimits) {
  EXPECT_TRUE(game::checkLevel(game::newCustomLevel()).empty());
  // limitProblem answers with a single text, empty when all is well, while checkLevel returns a
  // list. A level has to satisfy both, and the sample with every kind of piece is held to the same
  // two checks.
  EXPECT_EQ(game::limitProblem(game::newCustomLevel()), "");
  EXPECT_EQ(game::limitProblem(editor_samples::everyKind()), "");
  EXPECT_TRUE(game::checkLevel(editor_samples::everyKind()).empty());
}

}  // namespace
