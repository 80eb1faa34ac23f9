/*
 * Follows each pointer from press to release through held_ and presses a button only when the
 * release lands on the button that took the press.
 */
#include "engine/ui/ui_input.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

void UiInput::frameStarted(World& world) {
  if (world.suspended()) {
    held_.clear();
    return;
  }
  for (const Pointer& p : world.input().pointers) {
    if (p.pressed) {
      Button* hit = hitTestButton(world, p.position, canvasSize_);
      // Null is stored too, so a press on empty space cannot become a tap by sliding onto a
      // button.
      held_[p.id] = hit;
    }
    auto it = held_.find(p.id);
    if (it == held_.end()) continue;
    Button* held = it->second.get();
    bool over = held && hitTestButton(world, p.position, canvasSize_) == held;
    if (p.released || !p.down) {
      held_.erase(it);
      if (over && p.released) held->press();
      continue;
    }
    // UiPainter::paint takes one off per pass, so this tops it up while the pointer stays.
    if (over) held->pressedFrames = std::max(held->pressedFrames, 2);
  }
  // A pointer that vanished without a release (focus lost) cancels its tap.
  for (auto it = held_.begin(); it != held_.end();) {
    bool present = std::any_of(world.input().pointers.begin(), world.input().pointers.end(),
                               [&](const Pointer& p) { return p.id == it->first; });
    it = present ? std::next(it) : held_.erase(it);
  }
}

}  // namespace engine
