// The settings file: values survive a restart, a damaged or partly valid file keeps every
// valid setting and is kept aside with one warning, and writes wait for a value to settle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "support/test_world.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Drives a SettingsFile over a Settings object in a temporary folder and checks what reaches the
// disk and the log. The fixture's tests define the settings first, then construct the
// SettingsFile, which reads the file at once. Later changes wait in memory until frameEnded finds
// the value settled, flush is called or the object is destroyed. A restart is played by a second
// Settings and SettingsFile on the same path. The last test goes the same way through a World,
// whose frames take the place of the frameEnded calls.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first value is the default, and for the volume 0 and 100 after it are the range. The tests
// rely on these defaults: a refused or unread value must leave 100, on, auto and Left in place.
void define(engine::Settings& s) {
  s.defineInt("volume.master", 100, 0, 100);
  s.defineBool("view.ghost", true);
  s.defineChoice("quality", "auto", {"auto", "light", "medium", "full"});
  s.defineText("key.left", "Left");
}

struct SettingsFileTest : ::testing::Test {
  testing_support::TempDir dir;
  engine::Log log;
  // Takes log in its constructor, so it must stay declared after it: members are built in this
  // order and destroyed in reverse.
  engine::CaptureSink captured{log};
  fs::path file() const { return dir.path() / "config" / "settings.txt"; }
  void writeFile(const std::string& text) {
    // An ofstream creates no folders, so config has to exist before the stream opens.
    fs::create_directories(file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // SettingsFile reads it. Binary mode keeps the bytes exact for the comparison with the copy
    // put aside.
    std::ofstream(file(), std::ios::binary) << text;
  }
};

TEST_F(SettingsFileTest, ChangedValuesSurviveARestartAndAMissingFileMeansDefaults) {
  {
    engine::Settings s;
    define(s);
    engine::SettingsFile f(s, file(), log);
    EXPECT_EQ(s.get("volume.master"), "100");
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
    s.setInt("volume.master", 35);
    s.set("quality", "light");
    s.set("key.left", "Keypad 4");
  }  // the pending change is written when the file goes
  // A fresh object starts from the defaults, so 35, light and Keypad 4 can only have come from the
  // file.
  engine::Settings again;
  define(again);
  engine::SettingsFile f(again, file(), log);
  EXPECT_EQ(again.getInt("volume.master"), 35);
  EXPECT_EQ(again.get("quality"), "light");
  EXPECT_EQ(again.get("key.left"), "Keypad 4") << "a value with a space";
  EXPECT_TRUE(again.getBool("view.ghost"));
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
  // Covers both starts: neither the missing file of the first nor the written file of the second
  // is worth a warning.
  EXPECT_TRUE(captured.lines().empty());
}

TEST_F(SettingsFileTest, APartlyValidFileKeepsEveryValidSettingAndIsKeptAsideOnce) {
  const std::string damaged =
      "# comment\n"
      "volume.master=140\n"  // out of range
      "quality = light\n"    // spaces around are fine
      "view.ghost=maybe\n"   // not on/off
      "garbage line\n"       // no '='
      "=5\n"                 // no name
      "key.left=A\x01\n"     // not text
      "later.version=7\n";   // a setting this build does not know: kept
  writeFile(damaged);
  {
    engine::Settings s;
    define(s);
    engine::SettingsFile f(s, file(), log);
    EXPECT_EQ(s.getInt("volume.master"), 100);
    EXPECT_EQ(s.get("quality"), "light");
    EXPECT_TRUE(s.getBool("view.ghost"));
    EXPECT_EQ(s.get("key.left"), "Left");
    // Five lines are bad (2, 4, 5, 6 and 7), yet they share one warning, so all the checks below
    // search the same text.
    ASSERT_EQ(captured.lines().size(), 1u);
    const std::string& warning = captured.lines()[0].text;
    EXPECT_EQ(captured.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_THAT(warning, HasSubstr(file().string()));
    EXPECT_THAT(warning, HasSubstr("line 2: volume.master takes a whole number from 0 to 100"));
    EXPECT_THAT(warning, HasSubstr("line 4: view.ghost takes on or off"));
    EXPECT_THAT(warning, HasSubstr("line 5: not of the form name=value"));
    EXPECT_THAT(warning, HasSubstr("line 6: no name"));
    EXPECT_THAT(warning, HasSubstr("line 7"));
    // For a path, += appends to the name without a separator, which gives settings.txt.damaged in
    // the same folder.
    fs::path aside = fs::path(file()) += ".damaged";
    EXPECT_THAT(warning, HasSubstr(aside.string()));
    EXPECT_EQ(readFile(aside), damaged) << "the original, byte for byte";
    // The cleaned file is there while f is still alive and before any frame or flush, so it was
    // written during construction. It holds the volume at its default and carries over the unknown
    // later.version.
    const std::string clean = readFile(file());
    EXPECT_THAT(clean, HasSubstr("quality=light\n"));
    EXPECT_THAT(clean, HasSubstr("volume.master=100\n"));
    EXPECT_THAT(clean, HasSubstr("later.version=7\n"));
  }
  // Drops the first start's warning, so that the empty log below speaks for the second start
  // alone.
  captured.clear();
  engine::Settings again;
  define(again);
  engine::SettingsFile f(again, file(), log);
  EXPECT_TRUE(captured.lines().empty()) << "the next start has nothing to report";
  EXPECT_EQ(again.get("quality"), "light");
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".damaged-2"));
}

TEST_F(SettingsFileTest, ADraggedValueIsWrittenOnceItSettles) {
  engine::Settings s;
  define(s);
  engine::SettingsFile f(s, file(), log);
  // The volume goes 90, 80, 70, 60 with one frame end after each. Every one of those frames had a
  // change in it, so none of them writes.
  for (int v = 90; v >= 60; v -= 10) {
    s.setInt("volume.master", v);
    f.frameEnded();
    EXPECT_FALSE(fs::exists(file())) << "still changing at " << v;
  }
  // The fifth frame end is the first with no change before it, so it writes, and 60 is the value
  // that reaches the file.
  f.frameEnded();
  EXPECT_THAT(readFile(file()), HasSubstr("volume.master=60\n"));
  EXPECT_FALSE(f.pending());
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  writeFile("volume.master=20\n");
  ::chmod(file().c_str(), 0);
  {
    engine::Settings s;
    define(s);
    engine::SettingsFile f(s, file(), log);
    EXPECT_EQ(s.getInt("volume.master"), 100);
    s.setInt("volume.master", 70);
    // Asks for the write outright, so the unchanged file below is not just a change still waiting
    // to settle.
    f.flush();
    EXPECT_EQ(s.getInt("volume.master"), 70) << "kept for the run";
  }
  ::chmod(file().c_str(), 0600);
  // The mode is restored above so that the test itself can read the file. Finding 20 shows that
  // neither the flush nor the destructor of f wrote 70 over it.
  EXPECT_EQ(readFile(file()), "volume.master=20\n");
  ASSERT_FALSE(captured.lines().empty());
  EXPECT_THAT(captured.lines()[0].text, HasSubstr("cannot read"));
}

TEST_F(SettingsFileTest, AFailedWriteIsLoggedAndTheOldFileStays) {
  // The file is read at start; then a folder takes its place, which no rename can replace.
  // (A folder there from the start is never written: it is reported and left alone.)
  std::ofstream(file()) << "volume.master=40\n";
  engine::Settings s;
  define(s);
  engine::SettingsFile f(s, file(), log);
  fs::remove(file());
  fs::create_directories(file());
  s.setInt("volume.master", 10);
  f.flush();
  ASSERT_FALSE(captured.lines().empty());
  EXPECT_THAT(captured.lines().back().text, HasSubstr("could not write " + file().string()));
  EXPECT_TRUE(fs::is_directory(file()));
  // The temporary file must not be left beside the target when the write fails.
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
}

TEST_F(SettingsFileTest, SomethingElseThanAFileAtThePathIsReportedAndNeverWrittenOver) {
  fs::create_directories(file());
  engine::Settings s;
  define(s);
  engine::SettingsFile f(s, file(), log);
  ASSERT_FALSE(captured.lines().empty());
  EXPECT_THAT(captured.lines().back().text,
              HasSubstr("cannot read " + file().string() + ": a directory, not a file"));
  s.setInt("volume.master", 10);
  // A path that could not be read at start stays unwritten even when a write is demanded; the 10
  // lives on in memory only.
  f.flush();
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(s.getInt("volume.master"), 10) << "the change is kept for the run";
}

TEST(SettingsOfWorld, TheWorldsFileIsReadAtOnceAndWrittenAtTheEndOfAFrame) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  std::ofstream(file) << "volume.master=40\n";
  testing_support::TestWorld t;
  engine::World& world = t.world();
  engine::Settings& s = engine::Settings::of(world);
  // Reads the file before it returns: 40 is checked next, with no frame run in between.
  engine::useSettingsFile(world, file);
  EXPECT_EQ(s.getInt("volume.master"), 40);
  s.setInt("volume.master", 55);
  world.runFrame(1.0f / 60);  // changed during this frame: waits
  // Nothing changes during this second frame, so its end writes the 55. The world is still alive
  // when the file is read, so the write does not come from its destruction.
  world.runFrame(1.0f / 60);
  EXPECT_THAT(readFile(file), HasSubstr("volume.master=55\n"));
}

}  // namespace
