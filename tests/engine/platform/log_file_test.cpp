// The run's log file: lines with their time and level, and the last few runs kept.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/platform/log_file.h"
#include "support/test_world.h"

namespace {

// Gives "" for a file that cannot be opened, so the checks on its text fail instead of throwing.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "2026-12-25 03:40:12 " then `rest`: digits where the mask has 9.
bool stampedLine(const std::string& line, const std::string& rest) {
  // The mask is 20 characters long. The length is compared first, so substr and the indexing below
  // stay inside the line. Only digits are checked, not ranges: an hour of 99 would pass.
  const std::string mask = "9999-99-99 99:99:99 ";
  if (line.size() != mask.size() + rest.size() || line.substr(mask.size()) != rest) return false;
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i] == '9' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != mask[i])
      return false;
  return true;
}

TEST(LogFile, EachLineHasItsTimeAndLevelAndIsOnDiskAtOnce) {
  testing_support::TempDir dir;
  engine::LogFile log(dir.path() / "state");  // a folder not made yet
  ASSERT_TRUE(log.ok()) << log.problem();
  log.writeNote("Four Corners started");
  // Unlike writeNote, write puts the level in brackets before the text, as the second check
  // expects.
  log.write({engine::LogLevel::Warning, "a warning"});
  // Read while the file is still open: nothing waits in a buffer for a crash to lose.
  const std::string text = read(dir.path() / "state" / engine::LogFile::kFileName);
  std::istringstream lines(text);
  std::string first, second, more;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(stampedLine(first, "Four Corners started")) << text;
  EXPECT_TRUE(stampedLine(second, "[warning] a warning")) << text;
  // A third line would mean that something besides the two writes reached the file.
  EXPECT_FALSE(std::getline(lines, more)) << text;
}

TEST(LogFile, OpeningTurnsTheEarlierRunsOverAndKeepsOnlyTheNewestOnes) {
  testing_support::TempDir dir;
  // Each log is closed at the end of its pass, before the next one opens and shifts the files. The
  // limit of 3 includes the current file, so after run 5 it holds run 5, ".1" run 4 and ".2" run
  // 3, while runs 1 and 2 are gone.
  for (int run = 1; run <= 5; ++run) {
    engine::LogFile log(dir.path(), 3);
    log.writeNote("run " + std::to_string(run));
  }
  const std::filesystem::path file = dir.path() / engine::LogFile::kFileName;
  // The newline in the search makes the number match whole: "run 1" would not be found in "run
  // 10".
  auto has = [](const std::string& text, int run) {
    return text.find("run " + std::to_string(run) + "\n") != std::string::npos;
  };
  const std::string now = read(file), one = read(file.string() + ".1"),
                    two = read(file.string() + ".2");
  EXPECT_TRUE(has(now, 5) && !has(now, 4)) << now;
  EXPECT_TRUE(has(one, 4) && !has(one, 5)) << one;
  EXPECT_TRUE(has(two, 3)) << two;
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".3")) << "only three runs are kept";
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".4"));
}

TEST(LogFile, AFolderThatCannotBeWrittenIsReportedByNameAndWritingDoesNothing) {
  testing_support::TempDir dir;
  // A plain file in the folder's place makes opening fail even for root, which permission bits
  // would not stop.
  std::ofstream(dir.path() / "taken") << "a file where the folder should be";
  engine::LogFile log(dir.path() / "taken");
  EXPECT_FALSE(log.ok());
  EXPECT_NE(log.problem().find((dir.path() / "taken" / engine::LogFile::kFileName).string()),
            std::string::npos)
      << log.problem();
  log.write({engine::LogLevel::Info, "goes nowhere"});
  // The unchanged text shows that the write did not land in the file standing in the way.
  EXPECT_EQ(read(dir.path() / "taken"), "a file where the folder should be");
}

}  // namespace
