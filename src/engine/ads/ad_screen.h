// What the ads put on the screen, for the layer that draws them and passes the player's taps
// back: the banners on screen at their corners and sizes, the full-screen ad that is up, and
// the two things the player can do to an ad.
//
// Drawing order: banners in the order given (later over earlier), then the full-screen ad
// over everything, with a close button. While a full-screen ad is up the World is suspended
// (World::Suspension::FullScreenAd): no game time passes and no component is called until it
// closes.
#pragma once

#include <optional>
#include <vector>

#include "engine/ads/ad_types.h"

namespace engine {

struct ShownBanner {
  AdPlace place;    // a banner view's size and corner
  AdSizeDp sizeDp;  // 320 x 50 or 300 x 250, before scaling to the screen's density
  AdCreative creative;
};

struct ShownFullScreen {
  AdPlace place;  // AdPlace::interstitial() or AdPlace::video()
  AdCreative creative;
};

class AdScreen {
 public:
  virtual ~AdScreen() = default;
  // Banner views that are shown and hold an ad, in the order their views were created. They
  // stay in the list while a full-screen ad covers them.
  virtual std::vector<ShownBanner> shownBanners() const = 0;
  virtual std::optional<ShownFullScreen> fullScreen() const = 0;
  // The player pressed the full-screen ad's close button: it goes, the game resumes, and the
  // SDK's closed event follows in the next frame. Returns false when no full-screen ad is up.
  virtual bool closeFullScreen() = 0;
  // The player tapped the ad at `place`: the advertiser's https address is opened through
  // DeviceServices::openUrl and the ad's leaving-application event follows (once the game
  // runs again). A full-screen ad stays up until it is closed. Returns false when no ad is on
  // screen there, or when a full-screen ad covers the banner.
  virtual bool tap(const AdPlace& place) = 0;
};

}  // namespace engine
