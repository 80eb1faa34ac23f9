// Draws the ads of an AdLayout into an ImGui draw list (no GL here), as a phone's ad views
// look: a card in the advertiser's colour and mark with its headline and call-to-action, an
// "Ad" badge (a red "TEST AD" one for test ads) and the network's name; a full-screen ad adds
// its close button. A part the player is holding down is drawn pressed.
#pragma once

#include <imgui.h>

#include <vector>

#include "engine/ui/ad_overlay.h"
#include "engine/ui/ui_fonts.h"

namespace engine {

void paintAds(ImDrawList& list, const AdLayout& layout, const UiFonts& fonts,
              const std::vector<AdLayout::Hit>& held);

}  // namespace engine
