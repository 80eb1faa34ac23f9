// The remembered window size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/core/log.h"
#include "engine/platform/window_settings.h"
#include "support/test_world.h"

namespace {

// Saves and loads the window's size and fullscreen flag through real files in a temporary folder,
// then looks at what is left on disk. The first tests use a single path: a round trip, sizes out
// of range and a damaged file. The table further down gives the loader a new and an old path and
// checks which one wins, whether the old file stays and what the new one then holds. A missing or
// damaged file gives 1280 x 720.
TEST(WindowSettings, SavedSettingsComeBackAndAMissingFileGivesTheDefaults) {
  testing_support::TempDir dir;
  engine::Log log;
  auto file = dir.path() / "sub" / engine::WindowSettings::kFileName;
  engine::WindowSettings none = engine::loadWindowSettings(file, log);
  EXPECT_EQ(none.width, 1280);
  EXPECT_EQ(none.height, 720);
  EXPECT_FALSE(none.fullscreen);
  // The "sub" folder does not exist yet, so saving has to create it.
  ASSERT_TRUE(engine::saveWindowSettings(file, {1600, 900, true}, log));
  engine::WindowSettings back = engine::loadWindowSettings(file, log);
  EXPECT_EQ(back.width, 1600);
  EXPECT_EQ(back.height, 900);
  EXPECT_TRUE(back.fullscreen);
  // No temporary file may stay beside the settings after a save.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(WindowSettings, SizesOutOfRangeAreBroughtIntoRange) {
  testing_support::TempDir dir;
  engine::Log log;
  auto file = dir.path() / "window.json";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the load
  // reads it.
  std::ofstream(file) << R"({"width": 5, "height": 99999})";
  engine::WindowSettings s = engine::loadWindowSettings(file, log);
  EXPECT_EQ(s.width, engine::WindowSettings::kMinWidth);
  EXPECT_EQ(s.height, engine::WindowSettings::kMaxSide);
}

TEST(WindowSettings, ADamagedFileIsReportedKeptAsideAndTheDefaultsUsed) {
  testing_support::TempDir dir;
  engine::Log log;
  // Must be set up before the load, or the warning would not be captured.
  engine::CaptureSink lines(log);
  auto file = dir.path() / "window.json";
  // This is valid JSON with the wrong type for width, which counts as damage just as broken syntax
  // does.
  std::ofstream(file) << R"({"width": "wide"})";
  engine::WindowSettings s = engine::loadWindowSettings(file, log);
  EXPECT_EQ(s.width, 1280);
  ASSERT_EQ(lines.lines().size(), 1u);
  EXPECT_EQ(lines.lines()[0].level, engine::LogLevel::Warning);
  EXPECT_NE(lines.lines()[0].text.find(file.string() + " is damaged"), std::string::npos)
      << lines.lines()[0].text;
  std::ifstream aside(file.string() + ".damaged");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, R"({"width": "wide"})") << "what the player had is not lost";
  // The damaged file is moved, not copied, so the next start finds no file and does not warn
  // again.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace

namespace {

// The size moving from the data folder, where it was kept before, to the config folder.
struct Move {
  const char* why;
  const char* newText;  // null: no file
  const char* oldText;
  bool newFolderWritable;
  int width;             // what the window opens at
  bool oldStays;         // the old file is still there afterwards
  const char* newWidth;  // what the new file then holds ("" when there is none)
};

void PrintTo(const Move& c, std::ostream* os) {
  *os << c.why;
}

class WindowSettingsMove : public testing::TestWithParam<Move> {};

TEST_P(WindowSettingsMove, TheOldFileIsReadOnceAndNothingIsLost) {
  const Move& m = GetParam();
  testing_support::TempDir dir;
  engine::Log log;
  const auto config = dir.path() / "config", data = dir.path() / "data";
  std::filesystem::create_directories(data);
  // A plain file in the folder's place makes writing below it fail for any account, while a
  // permission bit would not stop root.
  if (m.newFolderWritable)
    std::filesystem::create_directories(config);
  else
    std::ofstream(config) << "a file where the config folder should be";
  const auto file = config / "window.json", old = data / "window.json";
  if (m.newText) std::ofstream(file) << m.newText;
  if (m.oldText) std::ofstream(old) << m.oldText;

  engine::WindowSettings s = engine::loadWindowSettings(file, old, log);
  EXPECT_EQ(s.width, m.width) << m.why;
  EXPECT_EQ(std::filesystem::exists(old), m.oldStays) << m.why;
  // When the file does not exist the stream reads nothing and the text stays empty, which is what
  // the rows with an empty newWidth expect.
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (*m.newWidth) {
    // The search includes the space after the colon, so it depends on how the settings are written
    // out.
    EXPECT_NE(text.find(std::string("\"width\": ") + m.newWidth), std::string::npos)
        << m.why << ": " << text;
    // A second start reads the new place only.
    EXPECT_EQ(engine::loadWindowSettings(file, old, log).width, std::stoi(m.newWidth)) << m.why;
  } else {
    EXPECT_TRUE(text.empty()) << m.why << ": " << text;
  }
}

// In the damaged row the old file counts as gone because it is put aside under another name. In
// the unwritable row the size of 900 is still used for this start, though it could not be moved.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSettingsMove,
    testing::Values(Move{"only the old file: it moves", nullptr, R"({"width": 900, "height": 500})",
                         true, 900, false, "900"},
                    Move{"both: the new file wins and the old one is left alone",
                         R"({"width": 1000, "height": 600})", R"({"width": 900, "height": 500})",
                         true, 1000, true, "1000"},
                    Move{"the new folder cannot be written: the old file stays for next time",
                         nullptr, R"({"width": 900, "height": 500})", false, 900, true, ""},
                    Move{"a damaged old file is kept aside and nothing is carried over", nullptr,
                         "{", true, 1280, false, ""},
                    Move{"neither: the defaults, and nothing written", nullptr, nullptr, true, 1280,
                         false, ""}),
    [](const testing::TestParamInfo<Move>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
