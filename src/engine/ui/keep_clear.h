// Where a piece of UI goes so that it stays clear of others (a panel and the banner ads in the
// screen's corners, a marker and the HUD): the least shrinking, then the shortest move, that
// puts the box inside the area without overlapping any box to keep out of.
#pragma once

#include <span>
#include <vector>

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

// fitClear for a box fitted again and again among much the same boxes (a marker that follows
// the view, a frame at a time): the same answers, bit for bit, found with less searching. The
// same question as the last one gets the last answer. Among the same boxes as last time, the
// rooms that hold the box whole are kept, and the nearest of them is the answer wherever one
// is (and no room is a hair short of holding it). Otherwise, where the last fit kept the box's
// size and that place is still clear, the search leaves out every room that cannot come as near
// as it. One fitter per box being fitted.
class ClearFitter {
 public:
  ClearFit fit(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area, float gap = 0);

 private:
  friend struct ClearFitterSearch;
  bool known_ = false;  // the last question and answer below
  UiBox lastBox_, lastArea_;
  float lastGap_ = 0;
  std::vector<UiBox> lastKeepOut_;
  ClearFit last_;
  // Whether a room of nearly but not quite the box's size may be among the search's, as last
  // worked out, and what for: the spans (x0, y0, x1, y1 each), the area and the box's size.
  bool roomsChecked_ = false, nearlyFull_ = false;
  std::vector<float> checkedSpans_;
  UiBox checkedArea_;
  float checkedW_ = 0, checkedH_ = 0;
  // The rooms among those spans that hold the box at its full size and can win (x0, y0, x1, y1
  // each, in the search's order), once listed.
  bool fullRoomsListed_ = false;
  std::vector<float> fullRooms_;
};

// The boxes overlap with some area (touching edges do not count).
bool overlaps(const UiBox& a, const UiBox& b);

}  // namespace engine
