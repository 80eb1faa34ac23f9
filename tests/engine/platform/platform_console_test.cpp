// The platform's script commands a text field and the clipboard need: `type` reaches the next
// frame's typed text and no later one; held keys show as pressed once and as modifiers while
// held; the clipboard reads back what was put on it.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "support/test_world.h"

namespace {

class PlatformConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::addEngineConsoleCommands(console);
    t.loadSceneText("empty", R"({"objects": []})");
    console.setFirstScene("empty");
    console.execute("frames 1");
  }
  testing_support::TestWorld t;
  std::ostringstream out, err;
  engine::Console console{t.world(), out, err};
};

TEST_F(PlatformConsole, TypedTextArrivesForOneFrame) {
  console.execute("type \"FC1 AB\"");
  EXPECT_EQ(t.world().input().typed, "FC1 AB");
  console.execute("frames 1");
  EXPECT_EQ(t.world().input().typed, "");
}

TEST_F(PlatformConsole, AHeldKeyIsPressedOnceAndHeldModifiersShow) {
  const auto pressed = [&](SDL_Scancode k) {
    const auto& keys = t.world().input().keysPressed;
    return std::count(keys.begin(), keys.end(), static_cast<int>(k));
  };
  console.execute("key \"Left Ctrl\" down");
  console.execute("key Z down");
  console.execute("frames 1");
  EXPECT_TRUE(t.world().input().ctrlHeld);
  EXPECT_FALSE(t.world().input().shiftHeld);
  EXPECT_EQ(pressed(SDL_SCANCODE_Z), 1);
  console.execute("frames 1");
  EXPECT_EQ(pressed(SDL_SCANCODE_Z), 0);  // still held, but it went down a frame ago
  console.execute("key Z up");
  console.execute("frames 1");
  console.execute("key Z down");
  console.execute("frames 1");
  EXPECT_EQ(pressed(SDL_SCANCODE_Z), 1);
  console.execute("key \"Left Ctrl\" up");
  console.execute("key Z up");
  console.execute("frames 1");
  EXPECT_FALSE(t.world().input().ctrlHeld);
}

TEST_F(PlatformConsole, TheClipboardReadsBackWhatWasPutOnIt) {
  console.execute("set-clipboard \"a code\"");
  console.execute("expect clipboard \"a code\"");
  EXPECT_EQ(t.device().clipboardText(), "a code");
  EXPECT_THROW(console.execute("expect clipboard other"), engine::ExpectationFailed);
}

}  // namespace
