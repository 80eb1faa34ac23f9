// Where a piece of UI goes so that it stays clear of others (a panel and the banner ads in the
// screen's corners, a marker and the HUD): the least shrinking, then the shortest move, that
// puts the box inside the area without overlapping any box to keep out of.
#pragma once

#include <span>

#include "engine/ui/ui.h"

namespace engine {

struct ClearFit {
  Vec2 shift{0, 0};  // how far the box's centre moves, reference pixels
  float scale = 1;   // what the box is shrunk by about its centre (1: not at all)
  bool operator==(const ClearFit&) const = default;
};

// A box already clear and inside gets {0, 1}. Otherwise the box keeps its size if a move alone
// clears it, and shrinks (never grows) only as far as the largest free rectangle needs; among
// equal sizes the shortest move wins. `gap` reference pixels are kept between the box and
// what it keeps out of. With no free room at all (the boxes cover the area) it stays as it is.
ClearFit fitClear(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area,
                  float gap = 0);

// The boxes overlap with some area (touching edges do not count).
bool overlaps(const UiBox& a, const UiBox& b);

}  // namespace engine
