// The video-ad SDK: full-screen videos shown by placement name under a game identifier.
//
// Every call is made on the engine's main loop. A shown video covers the screen and suspends
// the game until the player closes it; the SDK reports no events to the game.
#pragma once

#include <string>

namespace engine {

class VideoAds {
 public:
  virtual ~VideoAds() = default;
  virtual bool isSupported() = 0;
  virtual bool isInitialized() = 0;
  // Starts the SDK for the game. A malformed game identifier (see ad_ids.h) leaves it
  // uninitialized; test mode serves only test videos.
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  // True when a video can be shown at `placementId` now.
  virtual bool isReady(const std::string& placementId) = 0;
  // Shows a ready video; nothing when none is ready or another full-screen ad is up.
  virtual void show(const std::string& placementId) = 0;
};

}  // namespace engine
