// The remembered window size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/window_settings.h"
#include "support/test_world.h"

namespace {

TEST(WindowSettings, SavedSettingsComeBackAndAMissingFileGivesTheDefaults) {
  testing_support::TempDir dir;
  engine::Log log;
  auto file = dir.path() / "sub" / engine::WindowSettings::kFileName;
  engine::WindowSettings none = engine::loadWindowSettings(file, log);
  EXPECT_EQ(none.width, 1280);
  EXPECT_EQ(none.height, 720);
  EXPECT_FALSE(none.fullscreen);
  ASSERT_TRUE(engine::saveWindowSettings(file, {1600, 900, true}, log));
  engine::WindowSettings back = engine::loadWindowSettings(file, log);
  EXPECT_EQ(back.width, 1600);
  EXPECT_EQ(back.height, 900);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(WindowSettings, SizesOutOfRangeAreBroughtIntoRange) {
  struct Case {
    const char* json;
    int width, height;
  };
  const int kMin = engine::WindowSettings::kMinWidth, kMax = engine::WindowSettings::kMaxSide;
  const int kMinH = engine::WindowSettings::kMinHeight;
  // Numbers far outside int's range must be brought in before any conversion to int.
  for (const Case& c : {Case{R"({"width": 5, "height": 99999})", kMin, kMax},
                        Case{R"({"width": 1e300, "height": -1e300})", kMax, kMinH},
                        Case{R"({"width": 9223372036854775807, "height": 1e-300})", kMax, kMinH},
                        Case{R"({"width": 1000.6, "height": 700})", 1001, 700}}) {
    SCOPED_TRACE(c.json);
    testing_support::TempDir dir;
    engine::Log log;
    auto file = dir.path() / "window.json";
    std::ofstream(file) << c.json;
    engine::WindowSettings s = engine::loadWindowSettings(file, log);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
  }
}

TEST(WindowSettings, APathThatIsNoRegularFileGivesTheDefaultsAndIsLeftAlone) {
  testing_support::TempDir dir;
  engine::Log log;
  engine::CaptureSink lines(log);
  auto file = dir.path() / "window.json";
  std::filesystem::create_symlink("/dev/zero", file);
  engine::WindowSettings s = engine::loadWindowSettings(file, log);
  EXPECT_EQ(s.width, 1280);
  ASSERT_EQ(lines.lines().size(), 1u);
  EXPECT_NE(lines.lines()[0].text.find(file.string() + " cannot be read (not a regular file)"),
            std::string::npos)
      << lines.lines()[0].text;
  EXPECT_TRUE(std::filesystem::is_symlink(file));
}

TEST(WindowSettings, ADamagedFileIsReportedKeptAsideAndTheDefaultsUsed) {
  testing_support::TempDir dir;
  engine::Log log;
  engine::CaptureSink lines(log);
  auto file = dir.path() / "window.json";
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
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
