// Which keys drive which action (engine/core/input.h). Each action has up to two keys; the
// player may change them (settings), a key bound to one action is taken from any other.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

#include "engine/core/input.h"
#include "engine/core/world.h"

namespace engine {

class Settings;

struct KeyBindings {
  static constexpr size_t kKeysPerAction = 2;
  using Keys = std::array<SDL_Scancode, kKeysPerAction>;  // SDL_SCANCODE_UNKNOWN = none

  std::array<Keys, kActionCount> keys = defaults();

  // Up/W, Down/S, Left/A, Right/D, Space, C, Backspace, P, R, Esc (and a phone's back button).
  static std::array<Keys, kActionCount> defaults();

  const Keys& of(Action a) const { return keys[static_cast<size_t>(a)]; }
  Keys& of(Action a) { return keys[static_cast<size_t>(a)]; }
  // The action `key` is bound to, or Action::Count.
  Action actionOf(SDL_Scancode key) const;
  // Binds `key` as the first key of `action`, taking it from any other action; returns the
  // action it was taken from (Action::Count when none).
  Action bind(Action action, SDL_Scancode key);
};

// The keys of an action as a setting's text: SDL key names, the first key first, joined by
// ", " ("Up, W"; "" for none). Names are matched without regard to case.
std::string keysText(const KeyBindings::Keys& keys);
// Reads such a text; false with `why` set when a name is not a key's or there are too many.
bool parseKeys(const std::string& text, KeyBindings::Keys* keys, std::string* why);
// "key.accelerate" .. "key.back".
std::string keySettingName(Action action);

// Defines the "key.*" settings with the default keys.
void defineKeySettings(Settings& settings);
KeyBindings keyBindingsFrom(const Settings& settings);

// Binds `key` as the first key of `action` in the settings (its old first key becomes the
// second), taking it from any other action that had it. Returns that action (Action::Count
// when none), so the caller can show the conflict it resolved.
Action bindKeySetting(Settings& settings, Action action, SDL_Scancode key);
// Every action back to its default keys.
void resetKeySettings(Settings& settings);

// The World's key bindings, following the "key.*" settings (defined here when missing). A key
// set by the console on one action is taken from any other that had it, as bindKeySetting
// does, so two actions never share a key.
class KeySettings : public WorldSystem {
 public:
  static KeySettings& of(World& world);
  explicit KeySettings(World& world);
  const KeyBindings& bindings() const { return bindings_; }

 private:
  KeyBindings bindings_;
};

}  // namespace engine
