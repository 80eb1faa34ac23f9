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

void search(const std::vector<Span>& keepOut, std::size_t next, Span room, const UiBox& box,
            ClearFit& best, float& bestMove, bool& found) {
  if (room.x1 - room.x0 <= 0 || room.y1 - room.y0 <= 0) return;
  if (next == keepOut.size()) {
    const float scale = std::min({1.0f, (room.x1 - room.x0) / box.w, (room.y1 - room.y0) / box.h});
    const float w = box.w * scale, h = box.h * scale;
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    const float nx = std::clamp(cx, room.x0 + w / 2, room.x1 - w / 2);
    const float ny = std::clamp(cy, room.y0 + h / 2, room.y1 - h / 2);
    const float move = std::hypot(nx - cx, ny - cy);
    constexpr float kSameScale = 1e-4f;
    if (!found || scale > best.scale + kSameScale ||
        (scale > best.scale - kSameScale && move < bestMove)) {
      best = {{nx - cx, ny - cy}, scale};
      bestMove = move;
      found = true;
    }
    return;
  }
  const Span& k = keepOut[next];
  // A box outside the room leaves the room whole on one side, and the other three sides are
  // parts of it, where nothing fits better: only the whole room is searched on.
  if (k.x0 >= room.x1 || k.x1 <= room.x0 || k.y0 >= room.y1 || k.y1 <= room.y0) {
    search(keepOut, next + 1, room, box, best, bestMove, found);
    return;
  }
  // The room left of, right of, below and above this box.
  search(keepOut, next + 1, {room.x0, room.y0, std::min(room.x1, k.x0), room.y1}, box, best,
         bestMove, found);
  search(keepOut, next + 1, {std::max(room.x0, k.x1), room.y0, room.x1, room.y1}, box, best,
         bestMove, found);
  search(keepOut, next + 1, {room.x0, room.y0, room.x1, std::min(room.y1, k.y0)}, box, best,
         bestMove, found);
  search(keepOut, next + 1, {room.x0, std::max(room.y0, k.y1), room.x1, room.y1}, box, best,
         bestMove, found);
}

}  // namespace

bool overlaps(const UiBox& a, const UiBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

ClearFit fitClear(const UiBox& box, std::span<const UiBox> keepOut, const UiBox& area, float gap) {
  if (box.w <= 0 || box.h <= 0) return {};
  std::vector<Span> spans;
  for (const UiBox& k : keepOut) {
    if (k.w <= 0 || k.h <= 0) continue;
    const UiBox grown{k.x - gap, k.y - gap, k.w + 2 * gap, k.h + 2 * gap};
    if (!overlaps(grown, area)) continue;
    spans.push_back({grown.x, grown.y, grown.x + grown.w, grown.y + grown.h});
  }
  // Already inside and clear of every box, as a piece of UI is most frames: nothing to search
  // (the search would find this same answer, at a cost that grows as 4^n).
  const bool inside = box.x >= area.x && box.y >= area.y && box.x + box.w <= area.x + area.w &&
                      box.y + box.h <= area.y + area.h;
  const auto touches = [&](const Span& s) {
    return box.x < s.x1 && s.x0 < box.x + box.w && box.y < s.y1 && s.y0 < box.y + box.h;
  };
  if (inside && std::none_of(spans.begin(), spans.end(), touches)) return {};
  // With more than the search can weigh, the ones nearest the box count.
  if (spans.size() > kMaxKeepOut) {
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    auto distance = [&](const Span& s) {
      const float dx = std::max({s.x0 - cx, 0.0f, cx - s.x1});
      const float dy = std::max({s.y0 - cy, 0.0f, cy - s.y1});
      return dx * dx + dy * dy;
    };
    std::sort(spans.begin(), spans.end(),
              [&](const Span& a, const Span& b) { return distance(a) < distance(b); });
    spans.resize(kMaxKeepOut);
  }
  ClearFit best;
  float bestMove = 0;
  bool found = false;
  search(spans, 0, {area.x, area.y, area.x + area.w, area.y + area.h}, box, best, bestMove, found);
  return found ? best : ClearFit{};
}

}  // namespace engine
