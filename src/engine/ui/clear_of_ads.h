// Keeps a panel's contents clear of the banner ads on screen. Put it on a panel's backdrop (a
// full-screen rectangle whose children are the panel's window and buttons): every frame, after
// the frame's operations have shown or hidden banners, it takes the box round the shown
// children, the banners as the window lays them out (their size is in the screen's pixels,
// not the canvas's, so on a small window a banner takes a larger share of it) and moves the
// children, and shrinks them only when moving is not enough, so none of them lies under an ad (down to
// `smallest`).
// The backdrop itself stays where it is. Without a window's ad overlay (headless runs draw no
// ads) the children stay where the layout puts them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class ClearOfAds : public Component {
 public:
  float gap = 16;  // reference pixels kept between the contents and an ad
  // The contents never shrink below this: on a window so small that the ads cover nearly all
  // of it, a readable panel partly under an ad beats an unreadable one beside it.
  float smallest = 0.5f;

  static void reflect(ClassBuilder<ClearOfAds>& c);

 private:
  void lateUpdate() override;  // also while the game is frozen behind the panel
};

}  // namespace engine
