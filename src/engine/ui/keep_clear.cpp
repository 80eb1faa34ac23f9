#include "engine/ui/keep_clear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/same_bits.h"

namespace engine {

namespace {

struct Span {
  float x0, y0, x1, y1;
};

// Every box that can matter, grown by the gap; at most this many are weighed together (each
// one splits the room four ways, so the search grows as 4^n).
constexpr std::size_t kMaxKeepOut = 7;

constexpr float kSameScale = 1e-4f;  // sizes closer than this are taken as the same

// The search over the rooms the boxes to keep out of leave: each box splits a room it overlaps
// into the parts left of, right of, below and above it, and every room at the end is weighed.
// Rooms are walked in that fixed order and a later room wins only when it is clearly larger,
// or as large and nearer, so the order decides ties.
struct Search {
  std::span<const Span> keepOut;
  UiBox box;
  float cx, cy;  // the box's centre
  ClearFit best;
  float bestMove = 0;
  bool found = false;

  // No room inside `room` can beat `best`: each is at most as large (so allows no larger a
  // scale) and at least as far from the box's centre. Leaving such a room out changes nothing,
  // since none of its fits would have replaced `best`.
  bool cannotBeat(const Span& room) const { return cannotBeat(room, best.scale, bestMove); }
  bool cannotBeat(const Span& room, float bestScale, float bestMove) const {
    const float most = std::min({1.0f, (room.x1 - room.x0) / box.w, (room.y1 - room.y0) / box.h});
    if (!(most > bestScale - kSameScale)) return true;
    if (most > bestScale + kSameScale) return false;
    // A fit that could still win is at least this large, so its centre keeps half of that
    // from the room's edges (less a margin for rounding).
    const float least = std::max(0.0f, bestScale - kSameScale) * (1 - 1e-4f);
    const float halfW = box.w * least / 2, halfH = box.h * least / 2;
    const float dx = std::max({room.x0 + halfW - cx, 0.0f, cx - (room.x1 - halfW)});
    const float dy = std::max({room.y0 + halfH - cy, 0.0f, cy - (room.y1 - halfH)});
    if (dx == 0 && dy == 0) return false;
    // With a margin for rounding, as a fit may land a hair outside its room; compared squared.
    const double reach = (static_cast<double>(bestMove) + 2e-3) / (1 - 2e-4);
    return static_cast<double>(dx) * dx + static_cast<double>(dy) * dy >= reach * reach;
  }

  void weigh(const Span& room) {
    const float scale = std::min({1.0f, (room.x1 - room.x0) / box.w, (room.y1 - room.y0) / box.h});
    const float w = box.w * scale, h = box.h * scale;
    const float nx = std::clamp(cx, room.x0 + w / 2, room.x1 - w / 2);
    const float ny = std::clamp(cy, room.y0 + h / 2, room.y1 - h / 2);
    const float move = std::hypot(nx - cx, ny - cy);
    if (!found || scale > best.scale + kSameScale ||
        (scale > best.scale - kSameScale && move < bestMove)) {
      best = {{nx - cx, ny - cy}, scale};
      bestMove = move;
      found = true;
    }
  }

  // Searches `room` (one with some area) from the box `next` on.
  void run(std::size_t next, const Span& room) {
    // A box outside the room leaves the room whole on one side, and the other three sides are
    // parts of it, where nothing fits better: only the whole room is searched on.
    while (next < keepOut.size()) {
      const Span& k = keepOut[next];
      if (k.x0 >= room.x1 || k.x1 <= room.x0 || k.y0 >= room.y1 || k.y1 <= room.y0) {
        ++next;
        continue;
      }
      // The room left of, right of, below and above this box, each weighed against the best
      // found so far when its turn comes.
      enter(next + 1, {room.x0, room.y0, std::min(room.x1, k.x0), room.y1});
      enter(next + 1, {std::max(room.x0, k.x1), room.y0, room.x1, room.y1});
      enter(next + 1, {room.x0, room.y0, room.x1, std::min(room.y1, k.y0)});
      enter(next + 1, {room.x0, std::max(room.y0, k.y1), room.x1, room.y1});
      return;
    }
    if (fullRooms)
      listIfFull(room);
    else
      weigh(room);
  }

  void enter(std::size_t next, const Span& room) {
    if (room.x1 - room.x0 <= 0 || room.y1 - room.y0 <= 0) return;
    if (fullRooms) return run(next, room);
    if (found && cannotBeat(room)) return;
    if (knownMove >= 0 && cannotBeat(room, 1, knownMove)) return;
    run(next, room);
  }

  // How far a full-size fit is known to be at most (ClearFitter's), for leaving out rooms
  // that cannot come as near; negative when none is known.
  float knownMove = -1;

  // When set, nothing is weighed or left out: the rooms that hold the box at its full size are
  // listed instead, in the walk's order, but for those inside one listed before them. Such a
  // room puts the box no nearer than the one holding it, which comes first and so wins a tie.
  // That holds for rounded sums as well as exact ones only while the inner room is clearly
  // wider and taller than the box, so a room the box just fits is kept whatever holds it.
  // The rooms are kept as x0, y0, x1, y1 each.
  std::vector<float>* fullRooms = nullptr;

  void listIfFull(const Span& room) {
    const float rw = room.x1 - room.x0, rh = room.y1 - room.y0;
    if (std::min({1.0f, rw / box.w, rh / box.h}) != 1) return;
    std::vector<float>& rooms = *fullRooms;
    if (rw >= box.w * (1 + 1e-4f) && rh >= box.h * (1 + 1e-4f))
      for (std::size_t i = 0; i < rooms.size(); i += 4)
        if (rooms[i] <= room.x0 && rooms[i + 1] <= room.y0 && rooms[i + 2] >= room.x1 &&
            rooms[i + 3] >= room.y1)
          return;
    rooms.insert(rooms.end(), {room.x0, room.y0, room.x1, room.y1});
  }
};

// Every box that can matter, grown by the gap and nearest the box's centre first when there are
// more than the search weighs; whether the box is inside the area and clear of them already.
struct Prepared {
  Span spans[kMaxKeepOut];
  std::size_t count = 0;
  bool alreadyClear = false;
};

Prepared prepare(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area, float gap) {
  // Each span with its distance from the box's centre, for picking the nearest ones.
  struct Near {
    float distance;
    Span span;
  };
  // A HUD keeps out of a handful of boxes; more than this go to the heap.
  constexpr std::size_t kOnStack = 16;
  Near onStack[kOnStack];
  std::vector<Near> onHeap;
  Near* near = onStack;
  if (keepOut.size() > kOnStack) {
    onHeap.resize(keepOut.size());
    near = onHeap.data();
  }
  std::size_t count = 0;
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  for (const UiBox& k : keepOut) {
    if (k.w <= 0 || k.h <= 0) continue;
    const UiBox grown{k.x - gap, k.y - gap, k.w + 2 * gap, k.h + 2 * gap};
    if (!overlaps(grown, area)) continue;
    const Span s{grown.x, grown.y, grown.x + grown.w, grown.y + grown.h};
    const float dx = std::max({s.x0 - cx, 0.0f, cx - s.x1});
    const float dy = std::max({s.y0 - cy, 0.0f, cy - s.y1});
    near[count++] = {dx * dx + dy * dy, s};
  }
  Prepared p;
  // Already inside and clear of every box, as a piece of UI is most frames: nothing to search
  // (the search would find this same answer, at a cost that grows as 4^n).
  const bool inside = box.x >= area.x && box.y >= area.y && box.x + box.w <= area.x + area.w &&
                      box.y + box.h <= area.y + area.h;
  const auto touches = [&](const Near& n) {
    const Span& s = n.span;
    return box.x < s.x1 && s.x0 < box.x + box.w && box.y < s.y1 && s.y0 < box.y + box.h;
  };
  if (inside && std::none_of(near, near + count, touches)) {
    p.alreadyClear = true;
    return p;
  }
  // With more than the search can weigh, the ones nearest the box count.
  if (count > kMaxKeepOut) {
    std::sort(near, near + count,
              [](const Near& a, const Near& b) { return a.distance < b.distance; });
    count = kMaxKeepOut;
  }
  for (std::size_t i = 0; i < count; ++i) p.spans[i] = near[i].span;
  p.count = count;
  return p;
}

ClearFit search(const UiBox& box, const Prepared& p, const UiBox& area, float knownMove) {
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  Search search{std::span<const Span>(p.spans, p.count), box, cx, cy, {}, 0, false, knownMove};
  search.enter(0, {area.x, area.y, area.x + area.w, area.y + area.h});
  return search.found ? search.best : ClearFit{};
}

// The rooms the search could weigh that hold the box at its full size and can win (see
// Search::fullRooms), in the walk's order.
void listFullRooms(const UiBox& box, const Prepared& p, const UiBox& area,
                   std::vector<float>& out) {
  out.clear();
  Search walk{std::span<const Span>(p.spans, p.count), box, 0, 0, {}, 0, false, -1, &out};
  walk.enter(0, {area.x, area.y, area.x + area.w, area.y + area.h});
}

// The search's answer when the full-size rooms that can win are known and no room is nearly
// full size: those beat every smaller room, so the first of the nearest of them wins, the box
// moved into it as weigh moves it. Distances are compared squared in double first (a loop
// without turns), and only the rooms within rounding of the nearest take the search's own
// hypot, so that ties fall as they do there.
ClearFit nearestFullRoom(const UiBox& box, const std::vector<float>& rooms) {
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  const float w = box.w, h = box.h;  // weigh's box.w * scale at the full size
  const auto placed = [&](std::size_t i, float& nx, float& ny) {
    nx = std::clamp(cx, rooms[i] + w / 2, rooms[i + 2] - w / 2);
    ny = std::clamp(cy, rooms[i + 1] + h / 2, rooms[i + 3] - h / 2);
  };
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < rooms.size(); i += 4) {
    float nx, ny;
    placed(i, nx, ny);
    const double dx = nx - cx, dy = ny - cy;
    nearest = std::min(nearest, dx * dx + dy * dy);
  }
  // hypot is within an ulp or so of the true distance, so a room it puts at or under the
  // nearest one's is within a few parts in ten million of it, squared.
  const double within = nearest * (1 + 1e-5);
  ClearFit best;
  float bestMove = 0;
  bool found = false;
  for (std::size_t i = 0; i < rooms.size(); i += 4) {
    float nx, ny;
    placed(i, nx, ny);
    const double dx = nx - cx, dy = ny - cy;
    if (dx * dx + dy * dy > within) continue;
    const float move = std::hypot(nx - cx, ny - cy);
    if (!found || move < bestMove) {
      best = {{nx - cx, ny - cy}, 1.0f};
      bestMove = move;
      found = true;
    }
  }
  return best;
}

// Whether some room the search could weigh is within kSameScale or so of full size without
// being full size: its edges are the area's and the spans', so its width is the distance from
// an area's or a span's left edge (x0, or a span's x1) to a right one (x1, or a span's x0).
// Where none is, the rooms that allow the full size are the only ones that can win, so a known
// full-size fit may bound the search (ClearFitter). Conservative: it may say yes for a room
// that is not there.
bool nearlyFullRoom(const Prepared& p, const UiBox& area, float w, float h) {
  const auto nearly = [](float from, float to, float size) {
    const float across = to - from;
    return across < size && across >= size * (1 - 3e-4f);
  };
  const auto anyAlong = [&](float lo, float hi, float size, auto left, auto right) {
    if (nearly(lo, hi, size)) return true;
    for (std::size_t i = 0; i < p.count; ++i) {
      if (nearly(right(p.spans[i]), hi, size) || nearly(lo, left(p.spans[i]), size)) return true;
      for (std::size_t j = 0; j < p.count; ++j)
        if (nearly(right(p.spans[i]), left(p.spans[j]), size)) return true;
    }
    return false;
  };
  return anyAlong(
             area.x, area.x + area.w, w, [](const Span& s) { return s.x0; },
             [](const Span& s) { return s.x1; }) ||
         anyAlong(
             area.y, area.y + area.h, h, [](const Span& s) { return s.y0; },
             [](const Span& s) { return s.y1; });
}

}  // namespace

bool overlaps(const UiBox& a, const UiBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

ClearFit fitClear(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area, float gap) {
  if (box.w <= 0 || box.h <= 0) return {};
  const Prepared p = prepare(box, keepOut, area, gap);
  return p.alreadyClear ? ClearFit{} : search(box, p, area, -1);
}

struct ClearFitterSearch {
  static ClearFit fit(ClearFitter& f, const UiBox& box, const Prepared& p, const UiBox& area);
  // How far from the box's centre a full-size fit is known to be at most, or -1.
  static float knownMove(ClearFitter& f, const UiBox& box, const Prepared& p, const UiBox& area);
};

ClearFit ClearFitter::fit(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area,
                          float gap) {
  // The same question as last time (compared bit for bit): the same answer.
  const bool sameHud = sameBits(keepOut, std::span<const UiBox>(lastKeepOut_));
  if (known_ && sameHud && sameBits(box, lastBox_) && sameBits(area, lastArea_) &&
      sameBits(gap, lastGap_))
    return last_;
  ClearFit fit;
  if (box.w > 0 && box.h > 0) {
    const Prepared p = prepare(box, keepOut, area, gap);
    if (!p.alreadyClear) fit = ClearFitterSearch::fit(*this, box, p, area);
  }
  known_ = true;
  lastBox_ = box;
  lastArea_ = area;
  lastGap_ = gap;
  if (!sameHud) lastKeepOut_.assign(keepOut.begin(), keepOut.end());
  last_ = fit;
  return fit;
}

ClearFit ClearFitterSearch::fit(ClearFitter& f, const UiBox& box, const Prepared& p,
                                const UiBox& area) {
  // The rooms depend only on the spans, the area and the box's size: whether one is nearly but
  // not quite full size is worked out when they change, and the full-size ones are listed once
  // they are seen twice running (a HUD that changed every frame would not repay the listing).
  static_assert(sizeof(Span) == 4 * sizeof(float));
  const std::size_t floats = p.count * 4;
  const float w = box.w, h = box.h;
  const bool sameRooms =
      f.roomsChecked_ && f.checkedSpans_.size() == floats &&
      (floats == 0 || std::memcmp(f.checkedSpans_.data(), p.spans, floats * sizeof(float)) == 0) &&
      sameBits(area, f.checkedArea_) && sameBits(w, f.checkedW_) && sameBits(h, f.checkedH_);
  if (!sameRooms) {
    f.roomsChecked_ = true;
    f.checkedSpans_.resize(floats);
    if (floats) std::memcpy(f.checkedSpans_.data(), p.spans, floats * sizeof(float));
    f.checkedArea_ = area;
    f.checkedW_ = w;
    f.checkedH_ = h;
    f.nearlyFull_ = nearlyFullRoom(p, area, w, h);
    f.fullRoomsListed_ = false;
  } else if (!f.nearlyFull_ && !f.fullRoomsListed_) {
    listFullRooms(box, p, area, f.fullRooms_);
    f.fullRoomsListed_ = true;
  }
  if (f.fullRoomsListed_ && !f.fullRooms_.empty()) return nearestFullRoom(box, f.fullRooms_);
  return search(box, p, area, knownMove(f, box, p, area));
}

float ClearFitterSearch::knownMove(ClearFitter& f, const UiBox& box, const Prepared& p,
                                   const UiBox& area) {
  // Where the last fit put the box, when it kept its size and the box has the same size now.
  if (!f.known_ || f.last_.scale != 1 || !sameBits(box.w, f.lastBox_.w) ||
      !sameBits(box.h, f.lastBox_.h))
    return -1;
  const float w = box.w, h = box.h;
  const float sx = f.lastBox_.x + w / 2 + f.last_.shift.x;
  const float sy = f.lastBox_.y + h / 2 + f.last_.shift.y;
  const float x0 = sx - w / 2, x1 = sx + w / 2, y0 = sy - h / 2, y1 = sy + h / 2;
  // Still inside the area, its full size, and clear of every span: then a room that allows
  // the full size holds it whole.
  if (x0 < area.x || y0 < area.y || x1 > area.x + area.w || y1 > area.y + area.h) return -1;
  if (x1 - x0 < w * (1 - 1e-4f) || y1 - y0 < h * (1 - 1e-4f)) return -1;
  for (std::size_t i = 0; i < p.count; ++i) {
    const Span& k = p.spans[i];
    if (k.x0 < x1 && x0 < k.x1 && k.y0 < y1 && y0 < k.y1) return -1;
  }
  // Only rooms that allow the full size can then win, unless one nearly does.
  if (f.nearlyFull_) return -1;
  return std::hypot(sx - (box.x + w / 2), sy - (box.y + h / 2));
}

}  // namespace engine
