// The levels folder: saving (checked, atomic), listing, loading bad files, deleting, and the
// best result kept beside each level.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/world.h"
#include "game/editor/level_library.h"
#include "support/test_world.h"
#include "level_samples.h"

namespace {

using game::LevelLibrary;

// Exercises the level library against real files in a temporary folder that each test gets anew.
// The library is pointed at a "levels" folder inside it, which does not exist until something is
// written. Levels go in and out through the library, while write and read go round it, so a test
// can plant a file the library would refuse to make and can compare what is on disk before and
// after a call.
struct Folder : ::testing::Test {
  testing_support::TempDir dir;
  LevelLibrary lib;
  void SetUp() override { lib.setFolder(dir.path() / "levels"); }
  void write(const std::string& file, const std::string& text) {
    // An ofstream does not create missing folders and would fail without a word, so the folder is
    // made first.
    std::filesystem::create_directories(lib.folder());
    std::ofstream(lib.folder() / file) << text;
  }
  std::string read(const std::string& file) {
    std::ifstream in(lib.folder() / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Folder, SavedLevelsAreListedAndLoadBack) {
  EXPECT_TRUE(lib.ids().empty());  // no folder yet
  ASSERT_EQ(lib.save("every-kind", editor_samples::everyKind()), "");
  ASSERT_EQ(lib.save("new_1", game::newCustomLevel()), "");
  // Neither of these two files may turn up in ids(), nor may the best result stored next to new_1.
  write("notes.txt", "not a level");
  write("Has Capitals.json", "{}");
  ASSERT_TRUE(lib.offerResult("new_1", {3, 12.5, 0}));
  EXPECT_EQ(lib.ids(), (std::vector<std::string>{"every-kind", "new_1"}));
  game::LevelRead r = lib.load("every-kind");
  ASSERT_TRUE(r.level) << r.error;
  EXPECT_EQ(*r.level, editor_samples::everyKind());
  EXPECT_FALSE(std::filesystem::exists(lib.folder() / "every-kind.json.tmp"));
}

TEST_F(Folder, ALevelThatFailsItsChecksIsNotSavedAndTheOldFileStays) {
  ASSERT_EQ(lib.save("mine", game::newCustomLevel()), "");
  const std::string before = read("mine.json");
  game::CustomLevel broken = game::newCustomLevel();
  // The start is the first piece of a new level, so erasing the first leaves a level without one.
  broken.pieces.erase(broken.pieces.begin());
  EXPECT_EQ(lib.save("mine", broken), "The level has no start: place one.");
  EXPECT_EQ(read("mine.json"), before);
  // rfind(text, 0) gives 0 only when the message begins with that text, so the rest of the wording
  // is left open.
  EXPECT_EQ(lib.save("../escape", game::newCustomLevel()).rfind("'../escape' is not a level name", 0), 0u);
  EXPECT_EQ(lib.save("", game::newCustomLevel()).rfind("'' is not a level name", 0), 0u);
}

TEST_F(Folder, ABadFileIsReportedWithItsPathAndLeftAsItIs) {
  // This is well-formed JSON with a number where the name should be, so the field check has to
  // catch it, not the parser.
  write("broken.json", "{\"format\": \"fourcorners-level\", \"version\": 1, \"name\": 5}");
  game::LevelRead r = lib.load("broken");
  EXPECT_FALSE(r.level);
  EXPECT_EQ(r.error, (lib.folder() / "broken.json").string() + ": name: not a text");
  EXPECT_EQ(read("broken.json"), "{\"format\": \"fourcorners-level\", \"version\": 1, \"name\": 5}");
  EXPECT_EQ(lib.load("missing").error, (lib.folder() / "missing.json").string() + ": no such level");
  std::filesystem::create_directories(lib.folder() / "folder.json");
  EXPECT_NE(lib.load("folder").error.find("folder.json: a directory"), std::string::npos) << lib.load("folder").error;
}

TEST_F(Folder, TheBestResultIsKeptBesideTheLevelAndOnlyBettered) {
  ASSERT_EQ(lib.save("yard", game::newCustomLevel()), "");
  EXPECT_FALSE(lib.best("yard"));
  // Stars decide first, then time. The third number does not rescue a slower run: {2, 25.0, 0}
  // still loses to {2, 20.0, 1}.
  EXPECT_TRUE(lib.offerResult("yard", {2, 20.0, 1}));
  EXPECT_FALSE(lib.offerResult("yard", {2, 25.0, 0}));  // same stars, slower
  EXPECT_FALSE(lib.offerResult("yard", {1, 5.0, 2}));   // fewer stars
  EXPECT_TRUE(lib.offerResult("yard", {2, 18.0, 1}));   // same stars, quicker
  EXPECT_TRUE(lib.offerResult("yard", {3, 30.0, 0}));   // more stars
  EXPECT_EQ(lib.best("yard"), (game::CustomBest{3, 30.0, 0}));
  // Damaged: not a result, reported, and a new result replaces it.
  write("yard.best.json", "{\"stars\": \"three\"}");
  std::string problem;
  EXPECT_FALSE(lib.best("yard", &problem));
  EXPECT_NE(problem.find("yard.best.json: not a best result"), std::string::npos) << problem;
  // One star in 50.0 is worse than the earlier three in 30.0. It is accepted because the damaged
  // file counts as no result.
  EXPECT_TRUE(lib.offerResult("yard", {1, 50.0, 2}));
  EXPECT_EQ(lib.best("yard"), (game::CustomBest{1, 50.0, 2}));
  // Removing a level takes its best result along, so a later level with the same id starts without
  // one.
  ASSERT_EQ(lib.remove("yard"), "");
  EXPECT_FALSE(std::filesystem::exists(lib.bestFileOf("yard")));
  EXPECT_TRUE(lib.ids().empty());
  EXPECT_EQ(lib.remove("yard"), "no level 'yard'");
}

TEST_F(Folder, IdsForNamesAreFileSafeAndFree) {
  EXPECT_EQ(lib.freeIdFor("My First Level!"), "my-first-level");
  // Two star symbols leave no character an id can use, so the fallback word is used.
  EXPECT_EQ(lib.freeIdFor("\xE2\x98\x85\xE2\x98\x85"), "level");
  EXPECT_EQ(lib.freeIdFor("../../etc/passwd"), "etc-passwd");
  ASSERT_EQ(lib.save("my-first-level", game::newCustomLevel()), "");
  // Asking for an id reserves nothing. The suffix appears only now that a level is saved under the
  // plain one.
  EXPECT_EQ(lib.freeIdFor("My first level"), "my-first-level-2");
  EXPECT_TRUE(LevelLibrary::validId(lib.freeIdFor(std::string(80, 'x'))));
}

}  // namespace
