// The editor's console commands: a level passed on as a code, and the messages for what the
// commands refuse.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "game/editor/editor_session.h"
#include "game/editor/level_library.h"
#include "game/register.h"
#include "support/test_world.h"

namespace {

// The console is built from the world and the two streams, and members are constructed in the
// order they are declared, so it has to stay below them.
struct EditorConsole : ::testing::Test {
  testing_support::TempDir dir;
  testing_support::TestWorld game;
  std::ostringstream out, err;
  engine::Console console{game.world(), out, err};
  void SetUp() override {
    // Saving, deleting and importing then work inside the temporary directory, and every test
    // begins with an empty library.
    game::LevelLibrary::of(game.world()).setFolder(dir.path() / "levels");
    engine::addEngineConsoleCommands(console);
    game::addGameConsoleCommands(console);
  }
  std::string query(const std::string& words) {
    std::vector<std::string> w = engine::splitScriptLine(words);
    size_t used = 0;
    return console.evaluate(w, used);
  }
  // The message of the console error `line` raises ("" when it runs).
  std::string refusal(const std::string& line) {
    // Only a ConsoleError counts as a refusal; any other exception passes through and fails the
    // test.
    try {
      console.execute(line);
    } catch (const engine::ConsoleError& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(EditorConsole, ALevelSharedAsACodeArrivesWhole) {
  console.execute("editor new");
  console.execute("editor name \"Gift for Sam\"");
  console.execute("editor place parked-car 5 0 90");
  console.execute("editor place checkpoints -5 -5 0");
  // Piece numbers count from 1. A new level already has its start and bay, so the car is piece 3
  // and the route piece 4; the six numbers are three x and z pairs.
  console.execute("editor points 4 0 0 2 6 0 12");
  console.execute("editor save gift");
  const std::string code = query("share-code gift");
  ASSERT_EQ(code.rfind("FC1", 0), 0u) << code;
  // With the saved file gone, whatever the import brings back can only have come from the code.
  console.execute("delete-level gift");
  EXPECT_EQ(query("custom-levels"), "none");
  // Earlier commands may have printed something, so the buffer is emptied for the exact comparison
  // that follows.
  out.str("");
  console.execute("import-code " + code);
  // The new file name is made from the level's name, not from the name gift it was first saved
  // under.
  EXPECT_EQ(out.str(), "imported gift-for-sam\n");
  EXPECT_EQ(query("custom-levels"), "gift-for-sam");
  EXPECT_EQ(query("editor-piece 4"), "checkpoints -5 -5 0 0 0 2 6 0 12");
  EXPECT_EQ(query("editor-level"), "Gift for Sam | 60 s | 60 x 80 m | default");
  // Imported twice: a second file, the first untouched.
  console.execute("import-code " + code);
  EXPECT_EQ(query("custom-levels"), "gift-for-sam gift-for-sam-2");
}

TEST_F(EditorConsole, RefusalsSayWhatIsWrong) {
  console.execute("editor new");
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"editor place tree 0 0 0", "unknown piece 'tree' (pieces: start, bay, kerb, wall, barrier, soft-barrier, cone, hurdle, parked-car, gate, checkpoints, traffic)"},
      {"editor place cone 0 0", "usage: editor place PIECE X Z ANGLE"},
      {"editor delete 3", "no piece 3 (the level has 2 pieces)"},
      {"editor move 0 1 1", "no piece 0 (the level has 2 pieces)"},
      {"editor time 5", "timeLimit: 5 s is outside 10 .. 900 s"},
      {"editor redo", "nothing to redo"},
      {"editor fly", "unknown editor command 'fly'"},
      {"editor copy-level 12", "there is no level 12 (1 to 10)"},
      {"editor open nothing-here", "no such level"},
      {"play-custom ../x", "'../x' is not a level name"},
      {"import-code FC1XYZ", "The code is cut short"},
      {"import-code hello", "That is not a level code"},
  };
  for (const auto& c : cases) {
    const std::string m = refusal(c.line);
    // The expected text may stand anywhere in the message, so the console can put words around it.
    EXPECT_NE(m.find(c.message), std::string::npos) << c.line << ": " << m;
  }
  // None of the refused commands may have left a level behind in the library.
  EXPECT_EQ(query("custom-levels"), "none");
  console.execute("editor place cone 0 -32 0");
  EXPECT_EQ(refusal("editor save blocked"), "Piece 3 (cone) overlaps the start.");
  // The refused save must not have written a file, so there is nothing to share under that name.
  EXPECT_NE(refusal("share-code blocked").find("no such level"), std::string::npos);
}

TEST_F(EditorConsole, SelectionCommandsActOnTheSharedDocument) {
  console.execute("editor new");
  console.execute("editor place cone 1 0 0");
  console.execute("editor place cone 3 0 0");
  console.execute("editor select 3 4");
  EXPECT_EQ(query("editor-selection"), "3 4");
  console.execute("editor move-selection 0 2");
  // A quarter turn about their middle (2, 2).
  console.execute("editor rotate-selection 6");
  // The move took the cones to (1, 2) and (3, 2). Six steps of 15 degrees then swing them round
  // (2, 2), to (2, 3) and (2, 1), and add 90 to each angle.
  EXPECT_EQ(query("editor-piece 3"), "cone 2 3 90");
  EXPECT_EQ(query("editor-piece 4"), "cone 2 1 90");
  console.execute("editor delete-selection");
  EXPECT_EQ(query("editor-pieces"), "2");
  // Two placements, a move, a turn and a deletion make five; selecting adds no step.
  EXPECT_EQ(query("editor-undo-steps"), "5");
  EXPECT_EQ(game::EditorSession::of(game.world()).document().level().pieces.size(), 2u);
}

}  // namespace
