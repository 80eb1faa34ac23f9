#include "engine/platform/key_bindings.h"

namespace engine {

std::array<KeyBindings::Keys, kActionCount> KeyBindings::defaults() {
  std::array<Keys, kActionCount> k{};
  for (Keys& keys : k) keys.fill(SDL_SCANCODE_UNKNOWN);
  auto set = [&](Action a, SDL_Scancode first, SDL_Scancode second = SDL_SCANCODE_UNKNOWN) {
    k[static_cast<size_t>(a)] = {first, second};
  };
  set(Action::Accelerate, SDL_SCANCODE_UP, SDL_SCANCODE_W);
  set(Action::Brake, SDL_SCANCODE_DOWN, SDL_SCANCODE_S);
  set(Action::Left, SDL_SCANCODE_LEFT, SDL_SCANCODE_A);
  set(Action::Right, SDL_SCANCODE_RIGHT, SDL_SCANCODE_D);
  set(Action::Handbrake, SDL_SCANCODE_SPACE);
  set(Action::Camera, SDL_SCANCODE_C);
  set(Action::Rewind, SDL_SCANCODE_BACKSPACE);
  set(Action::Pause, SDL_SCANCODE_P);
  set(Action::Restart, SDL_SCANCODE_R);
  set(Action::Back, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK);
  return k;
}

Action KeyBindings::actionOf(SDL_Scancode key) const {
  if (key == SDL_SCANCODE_UNKNOWN) return Action::Count;
  for (size_t a = 0; a < kActionCount; ++a)
    for (SDL_Scancode k : keys[a])
      if (k == key) return static_cast<Action>(a);
  return Action::Count;
}

Action KeyBindings::bind(Action action, SDL_Scancode key) {
  Action from = actionOf(key);
  if (from == action) return Action::Count;
  if (from != Action::Count)
    for (SDL_Scancode& k : of(from))
      if (k == key) k = SDL_SCANCODE_UNKNOWN;
  Keys& mine = of(action);
  mine[1] = mine[0];
  mine[0] = key;
  return from;
}

}  // namespace engine
