// The script console's ad commands and queries (README.md, "The script console"):
//
//   ads fill on|off [SLOT]   fill for every slot, or for one (SLOT video = ads video)
//   ads latency SECONDS      unscaled seconds from a request to its answer
//   ads video on|off         whether the video placement has a video
//   ads close                the player closes the full-screen ad
//   ads tap SLOT             the player taps the ad in SLOT and leaves the app
//   query ads                the slots on screen in slot order, ", "-separated, or none
//   query ads-initialized    whether the display-ad SDK has been initialized
//   query ad-calls           the SDK calls since the last ad-calls, as "VERB SLOT", or none
//   query ad-unit SLOT       the unit identifier the latest view in SLOT loads, or none
//
// SLOT is one of top-left-banner, bottom-left-banner, top-right-banner, left-rectangle,
// right-rectangle, level-banner, interstitial, video.
#pragma once

#include <optional>
#include <string>

#include "engine/ads/ad_types.h"

namespace engine {

class Console;

void addAdsConsoleCommands(Console& console);

// The console's name of a place ("top-left-banner", ...), and back.
std::string adSlotName(const AdPlace& place);
std::optional<AdPlace> adSlotNamed(const std::string& name);

}  // namespace engine
