// The preference store's durability: values survive a restart, a damaged file keeps what can
// be read and is kept aside, and a failed write leaves the previous file intact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FilePrefs : ::testing::Test {
  testing_support::TempDir dir;
  engine::Log log;
  engine::CaptureSink captured{log};
  fs::path file() const { return dir.path() / "prefs" / "preferences.txt"; }
};

TEST_F(FilePrefs, MissingKeysReadZeroAndWrittenValuesSurviveARestart) {
  {
    engine::FilePreferences p(file(), log);
    EXPECT_EQ(p.getInt("score"), 0);
    p.setInt("score", 1300);
    p.setInt("level10", 1);
    p.setInt("odd key=with#marks\n", -2147483647 - 1);
  }
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 1300);
  EXPECT_EQ(again.getInt("level10"), 1);
  EXPECT_EQ(again.getInt("odd key=with#marks\n"), -2147483647 - 1);
  EXPECT_EQ(again.getInt("Score"), 0) << "keys are case-sensitive";
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
  EXPECT_TRUE(captured.lines().empty());
}

TEST_F(FilePrefs, ADamagedFileKeepsEveryReadableLineAndACopyOfTheOriginal) {
  fs::create_directories(file().parent_path());
  const std::string damaged =
      "score=900\nlevel1=1\ngarbage line\nCar1=12abc\nlevel2=\x01\x02\nlevel3=1\n";
  std::ofstream(file()) << damaged;
  engine::FilePreferences p(file(), log);
  EXPECT_EQ(p.getInt("score"), 900);
  EXPECT_EQ(p.getInt("level1"), 1);
  EXPECT_EQ(p.getInt("level3"), 1);
  EXPECT_EQ(p.getInt("Car1"), 0);
  ASSERT_EQ(captured.lines().size(), 1u);
  EXPECT_EQ(captured.lines()[0].level, engine::LogLevel::Warning);
  EXPECT_THAT(captured.lines()[0].text, testing::HasSubstr("line 3, line 4, line 5"));
  fs::path copy = fs::path(file()) += ".damaged";
  EXPECT_EQ(readFile(copy), damaged);

  p.setInt("score", 1200);  // the next write replaces the damaged file, the copy stays
  EXPECT_EQ(readFile(copy), damaged);
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 1200);
  EXPECT_EQ(again.getInt("level1"), 1);

  std::ofstream(file()) << "still bad\n";
  engine::FilePreferences third(file(), log);
  EXPECT_TRUE(fs::exists(fs::path(file()) += ".damaged-2")) << "an earlier copy is never replaced";
}

TEST_F(FilePrefs, AFailedWriteLeavesThePreviousFileAndKeepsTheValueForTheRun) {
  engine::FilePreferences p(file(), log);
  p.setInt("score", 300);
  std::string before = readFile(file());
  // A directory where the temporary file must go makes the write fail (also as root).
  fs::create_directories(fs::path(file()) += ".tmp");
  p.setInt("score", 600);
  EXPECT_EQ(p.getInt("score"), 600);
  EXPECT_EQ(readFile(file()), before);
  ASSERT_FALSE(captured.lines().empty());
  EXPECT_THAT(captured.lines().back().text, testing::HasSubstr("could not write"));
  fs::remove(fs::path(file()) += ".tmp");
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 300);
}

TEST(PrefsKeys, KeyEscapingRoundTripsAndRejectsBrokenEscapes) {
  std::string key;
  for (std::string k : {"level1", "a=b", "100%", "#x", "tab\there"}) {
    ASSERT_TRUE(engine::FilePreferences::decodeKey(engine::FilePreferences::encodeKey(k), key));
    EXPECT_EQ(key, k);
  }
  EXPECT_FALSE(engine::FilePreferences::decodeKey("bad%2", key));
  EXPECT_FALSE(engine::FilePreferences::decodeKey("bad%zz", key));
  EXPECT_FALSE(engine::FilePreferences::decodeKey("", key));
}

}  // namespace
