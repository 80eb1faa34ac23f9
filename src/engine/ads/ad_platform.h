// The World's ad platform: the two ad SDKs and what they show on screen, taking part in every
// frame to deliver the SDKs' events.
#pragma once

#include "engine/ads/ad_screen.h"
#include "engine/ads/display_ads.h"
#include "engine/ads/video_ads.h"
#include "engine/core/world.h"

namespace engine {

// A publisher's cap on full-screen ads (interstitials and videos), as ad networks offer it: at
// most one per `minSecondsBetween` seconds of play, and none in the first `quietSeconds` of
// play (the app passes 0 unless this is the first run after an install). 0 turns each off. A
// capped full-screen ad is declined as an unfilled one is: not loaded, not ready, not shown.
struct FullScreenCap {
  float minSecondsBetween = 0;
  float quietSeconds = 0;
};

class AdPlatform : public WorldSystem {
 public:
  // The publisher's settings for this run's full-screen ads; a network without caps ignores it.
  virtual void setPublisherCap(const FullScreenCap&) {}
  virtual DisplayAds& display() = 0;
  virtual VideoAds& video() = 0;
  virtual AdScreen& screen() = 0;
};

// The AdPlatform added to `world` with World::addSystem; when there is none, the offline
// stand-in (offline_ads.h) is added and returned, so desktop runs and tests always have ads.
AdPlatform& adPlatform(World& world);

}  // namespace engine
