// The preference store's durability: values survive a restart, a damaged file keeps what can
// be read and is kept aside, and a failed write leaves the previous file intact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {

// Checks a file-backed key and integer store by writing through one instance and reading through a
// fresh one on the same path, so the checks see what reached the disk and not what the writer
// holds in memory. Each test gets its own temporary directory and a captured log, whose line count
// shows whether a start or a write complained. Several tests plant something at the store's path,
// or at the ".tmp" name beside it, before the store opens or writes. The folder holding the file
// does not exist at first, so a test that plants there must create it.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FilePrefs : ::testing::Test {
  testing_support::TempDir dir;
  engine::Log log;
  // Built from `log`, so it must stay declared after it: members are constructed in order and
  // destroyed in reverse.
  engine::CaptureSink captured{log};
  fs::path file() const { return dir.path() / "prefs" / "preferences.txt"; }
};

TEST_F(FilePrefs, MissingKeysReadZeroAndWrittenValuesSurviveARestart) {
  {
    // The inner scope destroys this store before the next one opens the file, which stands in for
    // a restart.
    engine::FilePreferences p(file(), log);
    EXPECT_EQ(p.getInt("score"), 0);
    p.setInt("score", 1300);
    p.setInt("level10", 1);
    // The key holds the separator and a line break, so it survives only if it is escaped in the
    // file. The value is the lowest int, written as a subtraction because 2147483648 does not fit
    // an int.
    p.setInt("odd key=with#marks\n", -2147483647 - 1);
  }
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 1300);
  EXPECT_EQ(again.getInt("level10"), 1);
  EXPECT_EQ(again.getInt("odd key=with#marks\n"), -2147483647 - 1);
  EXPECT_EQ(again.getInt("Score"), 0) << "keys are case-sensitive";
  // `+=` on a path appends text without a separator, giving "preferences.txt.tmp" beside the file.
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
  EXPECT_TRUE(captured.lines().empty());
}

TEST_F(FilePrefs, ADamagedFileKeepsEveryReadableLineAndACopyOfTheOriginal) {
  fs::create_directories(file().parent_path());
  const std::string damaged =
      "score=900\nlevel1=1\ngarbage line\nCar1=12abc\nlevel2=\x01\x02\nlevel3=1\n";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // store reads them.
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

  // Damages the file a second time while ".damaged" still exists, so the new copy has to take the
  // next free name.
  std::ofstream(file()) << "still bad\n";
  { engine::FilePreferences third(file(), log); }
  EXPECT_TRUE(fs::exists(fs::path(file()) += ".damaged-2")) << "an earlier copy is never replaced";
  // The cleaned file was written back: the next starts find nothing to copy aside.
  const size_t warnings = captured.lines().size();
  { engine::FilePreferences fourth(file(), log); }
  engine::FilePreferences fifth(file(), log);
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".damaged-3"));
  EXPECT_EQ(captured.lines().size(), warnings);
}

TEST_F(FilePrefs, ABatchReachesTheFileInOneReplacementWhenItsOutermostScopeEnds) {
  engine::FilePreferences p(file(), log);
  p.setInt("score", 600);
  {
    // From here the file keeps score 600 and no Car1, while `p` already answers 100 and 1. Both
    // values land when `outer` is destroyed, after `inner`.
    engine::Preferences::Batch outer(p);
    p.setInt("score", 100);
    {
      engine::Preferences::Batch inner(p);
      p.setInt("Car1", 1);
    }
    EXPECT_EQ(p.getInt("score"), 100) << "reads see a batch's writes at once";
    EXPECT_EQ(engine::FilePreferences(file(), log).getInt("Car1"), 0)
        << "an inner batch's end writes nothing while the outer one is open";
    EXPECT_EQ(engine::FilePreferences(file(), log).getInt("score"), 600);
  }
  engine::FilePreferences after(file(), log);
  EXPECT_EQ(after.getInt("score"), 100);
  EXPECT_EQ(after.getInt("Car1"), 1);
  p.endBatch();  // unmatched: nothing happens
  EXPECT_FALSE(p.inBatch());
}

TEST_F(FilePrefs, AHoldEndsWithTheFrameOfItsReleaseOrAtTheEndOfTheFollowingFrame) {
  engine::FilePreferences p(file(), log);
  // Opens a new store on each call, so it answers what the file holds at that moment and 0 for a
  // key not yet written.
  auto stored = [&](const char* key) { return engine::FilePreferences(file(), log).getInt(key); };

  p.hold();
  p.setInt("score", 300);
  p.endOfFrame();  // the frame of the reward
  p.hold();        // a second hold while open changes nothing
  p.setInt("level3", 1);
  EXPECT_EQ(stored("score"), 0);
  // Releasing does not write by itself. The end of this frame does, so score, level3 and stars3
  // arrive together.
  p.release();
  p.setInt("stars3", 2);  // written later in the frame of the release: still in the batch
  EXPECT_EQ(stored("score"), 0);
  p.endOfFrame();
  EXPECT_EQ(stored("score"), 300);
  EXPECT_EQ(stored("stars3"), 2);
  EXPECT_EQ(stored("level3"), 1);

  // Nobody releases: the writes reach the file at the end of the next frame, not later.
  p.hold();
  // With no release, the first end of frame leaves 300 in the file and the second writes 600.
  p.setInt("score", 600);
  p.endOfFrame();
  EXPECT_EQ(stored("score"), 300);
  p.endOfFrame();
  EXPECT_EQ(stored("score"), 600);
  EXPECT_FALSE(p.held());

  // The store's end writes what a hold still has.
  {
    engine::FilePreferences q(file(), log);
    q.hold();
    // Neither a release nor an end of frame follows, so only the store's destruction can bring 900
    // to the file.
    q.setInt("score", 900);
  }
  EXPECT_EQ(stored("score"), 900);
}

TEST_F(FilePrefs, AnEmptyKeyIsRefusedWithAWarningAndNeverReachesTheFile) {
  {
    engine::FilePreferences p(file(), log);
    p.setInt("score", 5);
    p.setInt("", 7);
    EXPECT_FALSE(p.has(""));
  }
  // The one warning comes from the refused write. An empty key in the file would count as damage
  // at the next start and add a second one.
  ASSERT_EQ(captured.lines().size(), 1u);
  EXPECT_THAT(captured.lines()[0].text, testing::HasSubstr("empty key"));
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 5);
  EXPECT_EQ(captured.lines().size(), 1u) << "the file reads back without damage";
}

// What can sit at the preference path besides a file: each is reported, read as nothing, and
// left as it is for the whole run (writes stay in memory).
TEST_F(FilePrefs, SomethingOtherThanASmallRegularFileIsReportedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* reason;
  };
  // Reading a fifo without a writer blocks and /dev/zero has no end, so a store that read either
  // like an ordinary file would hang here.
  const std::vector<Case> cases = {
      {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "not a regular file"},
      {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "not a regular file"},
      {"directory", [](const fs::path& f) { fs::create_directories(f / "x"); },
       "a directory"},
      {"huge file",
       [](const fs::path& f) {
         // The file begins with a readable score and is then stretched to one byte over the limit,
         // so reading 0 below shows that none of it was used.
         std::ofstream(f) << "score=1\n";
         fs::resize_file(f, engine::FilePreferences::kMaxFileBytes + 1);
       },
       "larger than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir here;
    const fs::path f = here.path() / "preferences.txt";
    c.plant(f);
    // `symlink_status` looks at the link itself and not at its target, so a link replaced by a
    // regular file would show as a changed type.
    const auto before = fs::symlink_status(f).type();
    captured.clear();
    engine::FilePreferences p(f, log);
    EXPECT_EQ(p.getInt("score"), 0);
    ASSERT_EQ(captured.lines().size(), 1u);
    EXPECT_THAT(captured.lines()[0].text, testing::HasSubstr(f.string()));
    EXPECT_THAT(captured.lines()[0].text, testing::HasSubstr(c.reason));
    p.setInt("score", 300);
    EXPECT_EQ(p.getInt("score"), 300);
    EXPECT_EQ(fs::symlink_status(f).type(), before) << "the path is left as it was";
  }
}

TEST_F(FilePrefs, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  const fs::path outside = dir.path() / "outside.txt";
  std::ofstream(outside) << "keep me\n";
  fs::create_directories(file().parent_path());
  // The store writes under this name before the file is replaced. Opening it through the link
  // would overwrite `outside`.
  fs::create_symlink(outside, fs::path(file()) += ".tmp");
  engine::FilePreferences p(file(), log);
  p.setInt("score", 300);
  EXPECT_EQ(readFile(outside), "keep me\n");
  EXPECT_EQ(engine::FilePreferences(file(), log).getInt("score"), 300);
  // Asks about the link itself: a plain `exists` would follow it and could miss one left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file()) += ".tmp")));
  EXPECT_TRUE(captured.lines().empty());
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
  // `p` is still alive and holds 600, so this reads only what the disk kept: the 300 from before
  // the failed write.
  engine::FilePreferences again(file(), log);
  EXPECT_EQ(again.getInt("score"), 300);
}

TEST(PrefsKeys, KeyEscapingRoundTripsAndRejectsBrokenEscapes) {
  std::string key;
  // Besides a plain key, these hold characters that could be mistaken for part of the file's
  // format: the separator, the escape sign itself, a leading mark and a control character.
  for (std::string k : {"level1", "a=b", "100%", "#x", "tab\there"}) {
    ASSERT_TRUE(engine::FilePreferences::decodeKey(engine::FilePreferences::encodeKey(k), key));
    EXPECT_EQ(key, k);
  }
  // An escape needs two hex digits: the first key ends after one, the second has letters outside
  // the range. The empty key is refused here as it is by `setInt`.
  EXPECT_FALSE(engine::FilePreferences::decodeKey("bad%2", key));
  EXPECT_FALSE(engine::FilePreferences::decodeKey("bad%zz", key));
  EXPECT_FALSE(engine::FilePreferences::decodeKey("", key));
}

}  // namespace
