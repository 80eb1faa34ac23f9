// Line segments for the debug view: gameplay code adds them during a frame; the debug view
// (a key toggles it in a windowed run) draws the frame's lines, and the list is emptied when
// the next frame starts. The player never sees them unless the debug view is on.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

struct DebugLine {
  Vec3 from, to;
  Color color;
};

class DebugLines : public WorldSystem {
 public:
  void add(Vec3 from, Vec3 to, Color color) { lines_.push_back({from, to, color}); }
  const std::vector<DebugLine>& lines() const { return lines_; }
  void frameStarted(World&) override { lines_.clear(); }
  // The debug lines of `world`, added on first use.
  static DebugLines& of(World& world);

 private:
  std::vector<DebugLine> lines_;
};

}  // namespace engine
