// The World's ad platform: the two ad SDKs and what they show on screen, taking part in every
// frame to deliver the SDKs' events.
#pragma once

#include "engine/ads/ad_screen.h"
#include "engine/ads/display_ads.h"
#include "engine/ads/video_ads.h"
#include "engine/core/world.h"

namespace engine {

class AdPlatform : public WorldSystem {
 public:
  virtual DisplayAds& display() = 0;
  virtual VideoAds& video() = 0;
  virtual AdScreen& screen() = 0;
};

// The AdPlatform added to `world` with World::addSystem; when there is none, the offline
// stand-in (offline_ads.h) is added and returned, so desktop runs and tests always have ads.
AdPlatform& adPlatform(World& world);

}  // namespace engine
