// The key.* settings: SDL key names in and out, a key taken from the action that had it, and
// the bindings following the settings.
#include <gtest/gtest.h>

#include "engine/platform/key_bindings.h"
#include "engine/settings/settings.h"
#include "support/test_world.h"

namespace {

using engine::Action;
using engine::KeyBindings;

TEST(KeySettings, KeyNamesAreReadWithoutRegardToCaseAndWrittenAsSdlNamesThem) {
  struct Case {
    const char* text;
    bool ok;
    const char* canonical;
  };
  const Case cases[] = {
      {"Up, W", true, "Up, W"},
      {"up, w", true, "Up, W"},
      {"left shift", true, "Left Shift"},
      {",, Up", true, ",, Up"},         // the comma key itself
      {"Keypad ,, W", true, "Keypad ,, W"},
      {"W, W", true, "W"},              // the same key twice is one key
      {"", true, ""},                   // no key
      {"Nokey", false, ""},
      {"Up, W, S", false, ""},          // at most two
      {"Up,W", false, ""},              // "Up,W" names no key
  };
  for (const Case& c : cases) {
    KeyBindings::Keys keys;
    std::string why;
    EXPECT_EQ(engine::parseKeys(c.text, &keys, &why), c.ok) << c.text << ": " << why;
    if (c.ok) EXPECT_EQ(engine::keysText(keys), c.canonical) << c.text;
    else EXPECT_FALSE(why.empty()) << c.text;
  }
}

TEST(KeySettings, TheSettingsHoldTheDefaultsAndRejectWhatNamesNoKey) {
  engine::Settings s;
  engine::defineKeySettings(s);
  EXPECT_EQ(s.get("key.accelerate"), "Up, W");
  EXPECT_EQ(s.get("key.handbrake"), "Space");
  EXPECT_EQ(s.get("key.back"), "Escape, AC Back");
  s.set("key.pause", "f5");
  EXPECT_EQ(s.get("key.pause"), "F5") << "stored as SDL names it";
  EXPECT_THROW(s.set("key.pause", "Hyperdrive"), std::invalid_argument);
  EXPECT_EQ(s.get("key.pause"), "F5");
  EXPECT_EQ(engine::keyBindingsFrom(s).of(Action::Pause)[0], SDL_SCANCODE_F5);
}

TEST(KeySettings, BindingAKeyTakesItFromTheActionThatHadIt) {
  testing_support::TestWorld t;
  engine::World& world = t.world();
  auto& keys = engine::KeySettings::of(world);
  engine::Settings& s = engine::Settings::of(world);

  EXPECT_EQ(engine::bindKeySetting(s, Action::Handbrake, SDL_SCANCODE_W), Action::Accelerate);
  EXPECT_EQ(s.get("key.handbrake"), "W, Space");
  EXPECT_EQ(s.get("key.accelerate"), "Up");
  EXPECT_EQ(keys.bindings().actionOf(SDL_SCANCODE_W), Action::Handbrake);
  EXPECT_EQ(engine::bindKeySetting(s, Action::Handbrake, SDL_SCANCODE_W), Action::Count)
      << "binding a key again where it is changes nothing";

  // The console sets a setting directly: the conflict is resolved the same way.
  s.set("key.camera", "Up, R");
  EXPECT_EQ(s.get("key.accelerate"), "");
  EXPECT_EQ(s.get("key.restart"), "");
  EXPECT_EQ(keys.bindings().actionOf(SDL_SCANCODE_R), Action::Camera);

  engine::resetKeySettings(s);
  EXPECT_EQ(s.get("key.accelerate"), "Up, W");
  EXPECT_EQ(s.get("key.camera"), "C");
  EXPECT_EQ(keys.bindings().keys, KeyBindings::defaults());
}

}  // namespace
