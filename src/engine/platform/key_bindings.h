// Which keys drive which action (engine/core/input.h). Each action has up to two keys; the
// player may change them (settings), a key bound to one action is taken from any other.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

#include "engine/core/input.h"

namespace engine {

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

}  // namespace engine
