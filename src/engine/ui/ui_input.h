// Taps on the retained UI: turns this frame's pointers (World::input().pointers, reference
// pixels) into button presses, as a touch screen does. No GL, no window: tests drive it by
// filling the pointers.
//
// A tap is a pointer going down on a button and coming up on that same button; the button is
// the topmost shown, usable one under the pointer (hitTestButton), so a panel that blocks taps
// or an unusable button on top shields what lies below. Dragging off the button cancels the
// tap; so does the button being hidden or made unusable meanwhile. While a pointer is held on
// a button, the button shows its pressed look. Each pointer taps independently (multi-touch).
// While the World is suspended (a full-screen ad) no tap reaches the game.
//
// Runs at frame step 1 (frameStarted), after the platform has filled the input; the press
// lists run there, before the frame's start pass.
#pragma once

#include <map>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

class UiInput : public WorldSystem {
 public:
  // The canvas size, in reference pixels, the pointers are laid out against (UiScreen).
  void setCanvasSize(Vec2 size) { canvasSize_ = size; }
  Vec2 canvasSize() const { return canvasSize_; }
  void frameStarted(World& world) override;

 private:
  Vec2 canvasSize_{1280, 720};
  std::map<int, Ref<Button>> held_;  // pointer id -> the button it went down on
};

}  // namespace engine
