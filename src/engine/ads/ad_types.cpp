/*
 * Turns a banner size into its width and height in dp, and a screen corner into the hyphenated
 * text that slot names build on.
 */
#include "engine/ads/ad_types.h"

namespace engine {

AdSizeDp adSizeDp(AdSize size) {
  return size == AdSize::Banner ? AdSizeDp{320, 50} : AdSizeDp{300, 250};
}

const char* cornerName(AdCorner corner) {
  switch (corner) {
    case AdCorner::TopLeft:
      return "top-left";
    case AdCorner::TopRight:
      return "top-right";
    case AdCorner::BottomLeft:
      return "bottom-left";
    case AdCorner::BottomRight:
      return "bottom-right";
  }
  return "?";
}

}  // namespace engine
