// Where the game's data is found: beside the executable first, so an installed or moved copy
// works with no source tree; the source tree only for a binary in its own build tree.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/scene/scene_files.h"
#include "support/test_world.h"

namespace {

void makeData(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "scenes");
}

TEST(DataDir, AnInstalledTreeUsesItsOwnShareFolderWherePrefixHasBeenMoved) {
  testing_support::TempDir dir;
  const auto prefix = dir.path() / "moved" / "usr";
  makeData(prefix / "share" / "fourcorners");
  makeData(prefix / "bin" / "data");  // a portable copy's folder loses to the installed one
  engine::DataDirSearch s = engine::searchDataDir(prefix / "bin" / "fourcorners", nullptr);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(*s.found, prefix / "share" / "fourcorners");
}

TEST(DataDir, APortableCopyUsesTheDataFolderBesideIt) {
  testing_support::TempDir dir;
  makeData(dir.path() / "game" / "data");
  engine::DataDirSearch s = engine::searchDataDir(dir.path() / "game" / "fourcorners", nullptr);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(*s.found, dir.path() / "game" / "data");
}

TEST(DataDir, ACopyOutsideItsBuildTreeNeverFallsBackOnTheSourceTree) {
  testing_support::TempDir dir;
  engine::DataDirSearch s = engine::searchDataDir(dir.path() / "bin" / "fourcorners", nullptr);
  EXPECT_FALSE(s.found) << *s.found;
  ASSERT_EQ(s.tried.size(), 2u) << "the installed and the portable place, nothing else";
  EXPECT_EQ(s.tried[0], dir.path() / "share" / "fourcorners");
  EXPECT_EQ(s.tried[1], dir.path() / "bin" / "data");
}

TEST(DataDir, ABinaryInItsBuildTreeUsesTheSourceTreesData) {
  engine::DataDirSearch s =
      engine::searchDataDir(std::filesystem::path(FC_TEST_BUILD_DIR) / "fourcorners", nullptr);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(*s.found, std::filesystem::path(FC_SOURCE_DATA_DIR));
  // Not for a build folder that merely shares the name's beginning ("build/test-old").
  engine::DataDirSearch sibling = engine::searchDataDir(
      std::filesystem::path(std::string(FC_TEST_BUILD_DIR) + "-old") / "fourcorners", nullptr);
  EXPECT_FALSE(sibling.found);
}

TEST(DataDir, FourcornersAssetsIsUsedAloneSoATypoIsNotHidden) {
  testing_support::TempDir dir;
  makeData(dir.path() / "assets");
  makeData(dir.path() / "share" / "fourcorners");
  const auto exe = dir.path() / "bin" / "fourcorners";
  const std::string assets = (dir.path() / "assets").string();
  EXPECT_EQ(engine::searchDataDir(exe, assets.c_str()).found, dir.path() / "assets");
  const std::string typo = (dir.path() / "asets").string();
  engine::DataDirSearch s = engine::searchDataDir(exe, typo.c_str());
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.tried, std::vector<std::filesystem::path>{typo});
}

}  // namespace
