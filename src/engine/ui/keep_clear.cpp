#include "engine/ui/keep_clear.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
  bool cannotBeat(const Span& room) const {
    const float most = std::min({1.0f, (room.x1 - room.x0) / box.w, (room.y1 - room.y0) / box.h});
    if (!(most > best.scale - kSameScale)) return true;
    if (most > best.scale + kSameScale) return false;
    // A fit that could still win is at least this large, so its centre keeps half of that
    // from the room's edges (less a margin for rounding).
    const float least = std::max(0.0f, best.scale - kSameScale) * (1 - 1e-4f);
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
    weigh(room);
  }

  void enter(std::size_t next, const Span& room) {
    if (room.x1 - room.x0 <= 0 || room.y1 - room.y0 <= 0) return;
    if (found && cannotBeat(room)) return;
    run(next, room);
  }
};

}  // namespace

bool overlaps(const UiBox& a, const UiBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

ClearFit fitClear(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area, float gap) {
  if (box.w <= 0 || box.h <= 0) return {};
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
  // Already inside and clear of every box, as a piece of UI is most frames: nothing to search
  // (the search would find this same answer, at a cost that grows as 4^n).
  const bool inside = box.x >= area.x && box.y >= area.y && box.x + box.w <= area.x + area.w &&
                      box.y + box.h <= area.y + area.h;
  const auto touches = [&](const Near& n) {
    const Span& s = n.span;
    return box.x < s.x1 && s.x0 < box.x + box.w && box.y < s.y1 && s.y0 < box.y + box.h;
  };
  if (inside && std::none_of(near, near + count, touches)) return {};
  // With more than the search can weigh, the ones nearest the box count.
  if (count > kMaxKeepOut) {
    std::sort(near, near + count,
              [](const Near& a, const Near& b) { return a.distance < b.distance; });
    count = kMaxKeepOut;
  }
  Span spans[kMaxKeepOut];
  for (std::size_t i = 0; i < count; ++i) spans[i] = near[i].span;
  Search search{std::span<const Span>(spans, count), box, cx, cy, {}, 0, false};
  search.enter(0, {area.x, area.y, area.x + area.w, area.y + area.h});
  return search.found ? search.best : ClearFit{};
}

}  // namespace engine
