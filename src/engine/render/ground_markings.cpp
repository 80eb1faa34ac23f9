/*
 * Collects a frame's coloured triangles as runs, so that three kinds of input replay in the order
 * added. World and framed vertices are copied into separate buffers that runs index by start and
 * count, while quads stay in the caller's shared list. Each add that brings vertices marks the
 * flattened list stale.
 */
#include "engine/render/ground_markings.h"

namespace engine {

GroundMarkings& GroundMarkings::of(World& world) {
  if (auto* m = world.findSystem<GroundMarkings>()) return *m;
  return world.addSystem(std::make_unique<GroundMarkings>());
}

void GroundMarkings::addTriangles(std::span<const MarkingVertex> vertices) {
  if (vertices.empty()) return;
  // World vertices extend the last run unless it is flat: adding 3 world, 6 framed and 3 world
  // vertices gives three runs, the last starting at 3 in world_.
  if (runs_.empty() || runs_.back().flat) runs_.push_back({false, {}, world_.size(), 0, nullptr});
  world_.insert(world_.end(), vertices.begin(), vertices.end());
  runs_.back().count += vertices.size();
  count_ += vertices.size();
  listedKnown_ = false;
}

void GroundMarkings::addTriangles(const MarkingFrame& frame,
                                  std::span<const FlatMarkingVertex> vertices) {
  if (vertices.empty()) return;
  runs_.push_back({true, frame, flat_.size(), vertices.size(), nullptr});
  flat_.insert(flat_.end(), vertices.begin(), vertices.end());
  count_ += vertices.size();
  listedKnown_ = false;
}

void GroundMarkings::addQuads(const MarkingFrame& frame,
                              std::shared_ptr<const std::vector<FlatMarkingQuad>> quads) {
  if (!quads || quads->empty()) return;
  const size_t count = 6 * quads->size();
  runs_.push_back({true, frame, 0, count, std::move(quads)});
  count_ += count;
  listedKnown_ = false;
}

const std::vector<MarkingVertex>& GroundMarkings::vertices() const {
  // Rebuilt in place on the first call after an add, so a reference handed out earlier changes
  // with it.
  if (!listedKnown_) {
    listed_.clear();
    listed_.reserve(count_);
    forEachVertex([&](Vec3 p, Color c) { listed_.push_back({p, c}); });
    listedKnown_ = true;
  }
  return listed_;
}

void GroundMarkings::clear() {
  runs_.clear();
  world_.clear();
  flat_.clear();
  count_ = 0;
  listed_.clear();
  listedKnown_ = true;
}

}  // namespace engine
