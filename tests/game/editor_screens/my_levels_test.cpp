// My levels on the level selection: the list from the levels folder (an unreadable file
// included), picking, deleting behind its question, sharing to the clipboard, importing good
// and bad codes, and opening the editor.
#include "game/editor_screens/my_levels_panel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/ui.h"
#include "game/editor/custom_level.h"
#include "game/editor/level_library.h"
#include "game/editor/share_code.h"
#include "game/editor/editor_session.h"
#include "game/editor_screens/editor_screen_flags.h"
#include "game/editor_screens/text_entry.h"
#include "game/screens/levelslection.h"
#include "support/test_world.h"

namespace {

using game::EditorScreenFlags;
using game::EditorSession;

// Drives the My levels panel by pressing its buttons, and checks the outcome both on screen and in
// the levels folder. SetUp saves two levels before it loads the level selection and opens the
// panel, so each test starts with a filled list and nothing picked. The helpers address objects by
// their path in the scene; rowOf finds a level's row by the name it shows, so tests do not depend
// on the order of the list. The library belongs to the test's world, and the same one serves the
// test and the screen.
class MyLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before any save or scene load, so that both use the temporary folder.
    library().setFolder(dir.path() / "levels");
    for (const char* name : {"Tight squeeze", "Cone alley"}) {
      game::CustomLevel l = game::newCustomLevel();
      l.name = name;
      // This is the third piece, after the two of a new level, and is why the list later says "3
      // pieces".
      l.pieces.push_back(game::makePiece(game::PieceKind::Cone, 500, 0, 0));
      // The ids come from the names, "tight-squeeze" and "cone-alley", and the tests below rely on
      // them.
      ASSERT_EQ(library().save(library().freeIdFor(name), l), "");
    }
    t.loadScene("levelselection");
    t.frames(2);
    press("Canvas/LevelSelectionPanel/MyLevelsButton");
  }
  // The flag is static and outlives the world, so a value left set would reach the next test.
  void TearDown() override { EditorScreenFlags::showMyLevels = 0; }
  game::LevelLibrary& library() { return game::LevelLibrary::of(t.world()); }
  void press(const std::string& path) {
    // A failed ASSERT ends only this helper; the calling test carries on. The frame run afterwards
    // lets the screen react before anything is checked.
    ASSERT_TRUE(t.object(path).component<engine::Button>().press()) << path;
    t.frames(1);
  }
  bool usable(const std::string& path) {
    return t.object(path).component<engine::Button>().usable();
  }
  bool shown(const std::string& path) { return t.object(path).activeInHierarchy(); }
  std::string text(const std::string& path) {
    return t.object(path).component<engine::Text>().text;
  }
  // The row showing `name`, by its path.
  std::string rowOf(const std::string& name) {
    for (int r = 1; r <= 6; ++r) {
      const std::string path = "Canvas/MyLevelsPanel/List/Row" + std::to_string(r);
      // A row may be missing or hidden, so both are ruled out before its text is compared.
      if (t.world().findPath(path) && shown(path) && text(path + "/Name") == name) return path;
    }
    // An empty path means no visible row has that name.
    return "";
  }

  // Members are destroyed in reverse order, so the world is gone before its folder is removed.
  testing_support::TempDir dir;
  testing_support::TestWorld t;
};

TEST_F(MyLevels, ListsTheFolderAndNeedsAPickBeforeActing) {
  EXPECT_TRUE(shown("Canvas/MyLevelsPanel"));
  ASSERT_NE(rowOf("Tight squeeze"), "");
  ASSERT_NE(rowOf("Cone alley"), "");
  EXPECT_EQ(text(rowOf("Cone alley") + "/Detail"), "3 pieces, 60 s");
  for (const char* b : {"EditButton", "PlayButton", "ShareButton", "DeleteButton"})
    EXPECT_FALSE(usable(std::string("Canvas/MyLevelsPanel/") + b)) << b;
  press(rowOf("Cone alley"));
  for (const char* b : {"EditButton", "PlayButton", "ShareButton", "DeleteButton"})
    EXPECT_TRUE(usable(std::string("Canvas/MyLevelsPanel/") + b)) << b;
  EXPECT_FALSE(shown("Canvas/MyLevelsPanel/Empty"));
}

TEST_F(MyLevels, AnUnreadableFileIsListedWithItsProblemAndCanOnlyBeDeleted) {
  const std::filesystem::path broken = library().fileOf("broken");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the list
  // is read again.
  std::ofstream(broken) << "{ not json";
  // The file was added while the panel was open; closing and reopening it makes the list pick the
  // file up.
  press("Canvas/MyLevelsPanel/CloseButton");
  press("Canvas/LevelSelectionPanel/MyLevelsButton");
  // The file yields no level name, so its row is found under the id.
  const std::string row = rowOf("broken");
  ASSERT_NE(row, "");
  EXPECT_NE(text(row + "/Detail").find("cannot be read"), std::string::npos);
  press(row);
  EXPECT_FALSE(usable("Canvas/MyLevelsPanel/EditButton"));
  EXPECT_FALSE(usable("Canvas/MyLevelsPanel/ShareButton"));
  EXPECT_TRUE(usable("Canvas/MyLevelsPanel/DeleteButton"));
  // Listing it changed nothing in the file.
  std::ifstream in(broken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

TEST_F(MyLevels, DeleteAsksFirstAndKeepKeepsTheLevel) {
  press(rowOf("Tight squeeze"));
  press("Canvas/MyLevelsPanel/DeleteButton");
  EXPECT_TRUE(shown("Canvas/DeleteLevelDialog"));
  EXPECT_NE(text("Canvas/DeleteLevelDialog/Message").find("Tight squeeze"),
            std::string::npos);
  press("Canvas/DeleteLevelDialog/NoButton");
  EXPECT_EQ(library().ids().size(), 2u);
  // The row is not pressed again: answering no keeps the pick, so delete still works.
  press("Canvas/MyLevelsPanel/DeleteButton");
  press("Canvas/DeleteLevelDialog/YesButton");
  EXPECT_EQ(library().ids(), (std::vector<std::string>{"cone-alley"}));
  EXPECT_EQ(rowOf("Tight squeeze"), "");
  // The pick went with the deleted level, so the button is off again although another level
  // remains.
  EXPECT_FALSE(usable("Canvas/MyLevelsPanel/DeleteButton"));
}

TEST_F(MyLevels, ShareCopiesTheCodeAndImportingItBringsTheSameLevelBack) {
  press(rowOf("Cone alley"));
  press("Canvas/MyLevelsPanel/ShareButton");
  EXPECT_TRUE(shown("Canvas/ShareDialog"));
  const std::string code = t.device().clipboardText();
  // The expected code is made from the saved file, so the clipboard must match what is on disk.
  EXPECT_EQ(code, game::encodeShareCode(*library().load("cone-alley").level));
  std::string shownCode = text("Canvas/ShareDialog/Code");
  // The dialog breaks the long code into lines, which are joined again before comparing.
  std::erase(shownCode, '\n');
  EXPECT_EQ(shownCode, code);
  press("Canvas/ShareDialog/CloseButton");

  press("Canvas/MyLevelsPanel/ImportButton");
  // Nothing is copied in between: the clipboard still holds the code that sharing put there.
  press("Canvas/ImportDialog/ClipboardButton");
  EXPECT_FALSE(shown("Canvas/ImportDialog"));
  ASSERT_EQ(library().ids().size(), 3u);
  // The id was taken, so the copy is filed with "-2". The name inside is unchanged, which is why
  // the whole levels compare equal.
  EXPECT_EQ(*library().load("cone-alley-2").level, *library().load("cone-alley").level);
}

// One refused import. The same text goes to the clipboard or into the field, depending on typed.
struct BadImport {
  const char* reason;
  std::string clipboard;  // what the clipboard holds
  bool typed;             // typed into the field instead
  const char* says;       // part of the message
};

TEST_F(MyLevels, ABadCodeSaysWhyAndAddsNothing) {
  game::CustomLevel l = game::newCustomLevel();
  const std::string good = game::encodeShareCode(l);
  const std::vector<BadImport> rows = {
      {"an empty clipboard", "", false, "holds no text"},
      {"an empty field", "", true, "Paste or type"},
      {"a truncated code", good.substr(0, good.size() / 2), false, "cannot be used"},
      {"chat text", "see you at five", true, "cannot be used"},
  };
  // The dialog is opened once for all rows: a refused code leaves it open, which each row checks
  // before the next one uses it.
  press("Canvas/MyLevelsPanel/ImportButton");
  for (const BadImport& r : rows) {
    SCOPED_TRACE(r.reason);
    auto& field = t.object("Canvas/ImportDialog/Field").component<game::TextEntry>();
    if (r.typed) {
      field.setValue(r.clipboard);
      press("Canvas/ImportDialog/ImportButton");
    } else {
      t.device().setClipboardText(r.clipboard);
      press("Canvas/ImportDialog/ClipboardButton");
    }
    EXPECT_NE(text("Canvas/ImportDialog/Message").find(r.says), std::string::npos)
        << text("Canvas/ImportDialog/Message");
    EXPECT_TRUE(shown("Canvas/ImportDialog"));
    // Still just the two levels from SetUp.
    EXPECT_EQ(library().ids().size(), 2u);
  }
}

TEST_F(MyLevels, EditOpensTheLevelInTheEditorAndBackReturnsToTheList) {
  press(rowOf("Tight squeeze"));
  press("Canvas/MyLevelsPanel/EditButton");
  t.frames(2);
  EXPECT_EQ(t.world().sceneName(), "leveleditor");
  // The session hangs on the world, so the document chosen in the list is still there after the
  // scene change.
  EXPECT_EQ(EditorSession::of(t.world()).document().id(), "tight-squeeze");
  EXPECT_EQ(EditorSession::of(t.world()).document().level().name, "Tight squeeze");
  press("Canvas/Tools/BackButton");  // nothing changed: no question
  t.frames(2);
  EXPECT_EQ(t.world().sceneName(), "levelselection");
  EXPECT_TRUE(shown("Canvas/MyLevelsPanel"));
}

TEST_F(MyLevels, NewOffersAnEmptyYardOrACopyOfABuiltInLevel) {
  press("Canvas/MyLevelsPanel/NewButton");
  EXPECT_TRUE(shown("Canvas/NewLevelDialog"));
  press("Canvas/NewLevelDialog/Copy3");
  t.frames(2);
  ASSERT_EQ(t.world().sceneName(), "leveleditor");
  const game::EditorDocument& d = EditorSession::of(t.world()).document();
  // The copy has no id because it has not been saved yet.
  EXPECT_EQ(d.id(), "");
  EXPECT_EQ(d.level().name, "Level 3 copy");
  // An empty yard has two pieces, so more than two shows that the built-in level's own pieces came
  // along.
  EXPECT_GT(d.level().pieces.size(), 2u);
}

}  // namespace

namespace {

// Coming back from a level of the list opens My levels again, but a RESTART that passes
// through the level selection on its way back to the driving screen keeps the flag for later.
TEST(MyLevelsReturn, OpensOnTheWayBackButNotWhileARestartPassesThrough) {
  struct Row {
    const char* reason;
    int32_t restart;
    bool opens;
  };
  // The two rows differ only in the restart value, so that alone decides whether the panel opens.
  for (const Row& r : {Row{"back from the level", 0, true}, Row{"a restart passing", 1, false}}) {
    SCOPED_TRACE(r.reason);
    testing_support::TestWorld t;
    // A scene with one plain object takes the driving screen's name, so a restart has somewhere to
    // go without loading the real one.
    t.loadSceneText("levlscene", R"({"objects": [{"name": "DrivingStandIn"}]})");
    // Both values are set before the scene loads, since the level selection acts on them as it
    // starts.
    game::EditorScreenFlags::showMyLevels = 1;
    game::levelslection::restart = r.restart;
    t.loadScene("levelselection");
    t.frames(2);
    EXPECT_EQ(t.object("Canvas/MyLevelsPanel").activeInHierarchy(), r.opens);
    // Opening the panel uses the flag up, from 1 to 0. A restart passing through leaves it at 1
    // for the real return.
    EXPECT_EQ(game::EditorScreenFlags::showMyLevels, r.opens ? 0 : 1);
    // These are static and survive the world made for this row, so they are cleared for the next
    // row and for later tests.
    game::EditorScreenFlags::showMyLevels = 0;
    game::levelslection::restart = 0;
  }
}

}  // namespace
