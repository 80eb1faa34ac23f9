// Command-line errors: each ends the run with status 2 and a message naming the option, the
// path and what is wrong, before any window or scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_world.h"

namespace {

// The status stays -1, which no exit status can equal, if the command could not be started.
struct HeadlessRun {
  int status = -1;
  std::string output;
};

// The arguments are pasted into a shell line unquoted, so the shell splits them at spaces. Errors
// are merged into the same pipe as normal output, and the pipe is drained before closing so that a
// talkative run cannot block on a full one.
HeadlessRun runHeadless(const std::string& args) {
  HeadlessRun r;
  const std::string command = std::string(FC_GAME_EXE) + " " + args + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int raw = ::pclose(p);
  // A death by signal becomes 128 plus its number, as shells report it: a segmentation fault gives
  // 139, not to be confused with the 2 expected below.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return r;
}

TEST(CommandLine, AFileOptionNamingNoUsableFileIsAUsageErrorThatSaysWhy) {
  testing_support::TempDir dir;
  // 305 characters with the extension, past the 255-byte limit on a file name that common Linux
  // file systems have.
  const std::string longName = (dir.path() / (std::string(300, 'a') + ".json")).string();
  const std::string folder = dir.path().string();
  const std::string script = (dir.path() / "s.fcs").string();
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("frames 1\n", f);
  std::fclose(f);
  // A script far larger than any real one, without the disk space: a sparse file.
  const std::string huge = (dir.path() / "huge.fcs").string();
  { std::ofstream(huge) << "frames 1\n"; }
  // Grows the file to 67,108,864 bytes; its stream was closed by the block above, so nothing is
  // written afterwards.
  std::filesystem::resize_file(huge, 64u << 20);
  struct Case {
    std::string args;
    std::string message;
  };
  // The last case pairs a usable script with a bad scene file, so the message has to name the
  // second option.
  const std::vector<Case> cases = {
      {"--scene-file " + longName, "--scene-file " + longName + ": File name too long"},
      {"--headless --script " + folder, "--script " + folder + ": a directory, not a file"},
      {"--headless --script " + folder + "/missing.fcs",
       "--script " + folder + "/missing.fcs: no such file"},
      {"--scene-file " + folder, "--scene-file " + folder + ": a directory, not a file"},
      {"--headless --script /dev/null", "--script /dev/null: not a regular file"},
      {"--headless --script " + huge, "--script " + huge + ": larger than the limit of"},
      {"--headless --script " + script + " --scene-file /dev/zero",
       "--scene-file /dev/zero: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    HeadlessRun r = runHeadless(c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_THAT(r.output, testing::HasSubstr("fourcorners: " + c.message));
  }
}

}  // namespace
