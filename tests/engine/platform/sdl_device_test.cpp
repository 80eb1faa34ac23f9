// The SDL device hands https addresses to the system's opener and refuses the rest. A stand-in
// xdg-open on PATH records what it is given (SDL_OpenURL runs xdg-open on Linux).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/sdl_device.h"
#include "support/test_world.h"

namespace {

class OpenUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto opener = dir.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << record().string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", (dir.path().string() + ":" + savedPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
  std::filesystem::path record() const { return dir.path() / "opened.txt"; }
  // The opener runs in a process of its own; give it a moment.
  std::string opened(size_t lines) const {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(record());
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }

  testing_support::TempDir dir;
  std::string savedPath;
  engine::Log log;
};

TEST_F(OpenUrl, AnHttpsAddressGoesToTheSystemAndIsRecordedForScripts) {
  engine::SdlDevice device(log);
  EXPECT_TRUE(device.openUrl("https://example.invalid/store?id=1"));
  EXPECT_EQ(opened(1), "https://example.invalid/store?id=1\n");
  ASSERT_EQ(device.headless().openedUrls().size(), 1u);
}

TEST_F(OpenUrl, AnythingElseIsRefusedLoggedAndNeverReachesTheSystem) {
  engine::SdlDevice device(log);
  engine::CaptureSink lines(log);
  EXPECT_FALSE(device.openUrl("http://example.invalid/"));
  EXPECT_FALSE(device.openUrl("https://example.invalid/ ; rm -rf ~"));
  EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
  EXPECT_EQ(lines.lines().size(), 3u);
  EXPECT_TRUE(device.headless().openedUrls().empty());
  // A good address afterwards is the only line the opener ever sees.
  EXPECT_TRUE(device.openUrl("https://example.invalid/ok"));
  EXPECT_EQ(opened(1), "https://example.invalid/ok\n");
}

TEST(SdlDevice, TheNetworkCanStillBeSwitchedByAScript) {
  engine::Log log;
  engine::SdlDevice device(log);
  device.headless().overrideNetwork(engine::NetworkReachability::NotReachable);
  EXPECT_EQ(device.networkReachability(), engine::NetworkReachability::NotReachable);
  device.setNeverSleep(true);
  EXPECT_TRUE(device.neverSleep());
}

}  // namespace
