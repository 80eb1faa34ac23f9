// The waypoint path mover: an object travels a closed, smooth path through a list of waypoints
// at a steady speed, facing along the path.
//
// The path is a chain of cubic Bezier segments, segment i running from waypoint i to waypoint
// i+1, with the last waypoint joined back to the first. The tangent at a waypoint points from
// the direction of its previous neighbour towards its next one; the handles are tangentLengths
// long. Waypoint positions are read afresh in every frame's step, so moving a waypoint reshapes
// the path at once. All path maths is in 32-bit floats.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {
class DebugLines;
}

namespace game {

// The waypoints of one path, in travel order.
class AIWayPoints : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> waypoints;  // world positions are used
  bool check = false;  // reverse the list once at start: travel the path the other way

  static void reflect(engine::ClassBuilder<AIWayPoints>& c);

 private:
  void start() override;
};

// Moves its object along the path of the AIWayPoints on waypointscontainer, by speed x frame
// time each frame (scaled time: it keeps its place and facing while the game is frozen). The
// path parameter only grows: the object never goes back, and moves at most one segment a frame.
// On its first frame it jumps onto the path near the first waypoint.
//
// The per-frame step searches the parameter in [time, time + 1] by halving the bracket until it
// is no wider than 0.0001 (14 evaluations), keeping the point whose distance from the object is
// the allowed step. Each evaluation also adds the segment's two tangent handles to the debug
// lines (red at the start, green at the end).
//
// No path (an empty waypoint list) leaves the object alone. A container without AIWayPoints, or
// an unset waypoint, is logged once as an error and the object is left alone.
class BezierMover : public engine::Component {
 public:
  engine::Ref<engine::GameObject> waypointscontainer;  // carries the AIWayPoints to follow
  float tangentLengths = 1.0f;                         // handle length at each waypoint, metres
  float speed = 1.0f;                                  // metres per second of game time

  static void reflect(engine::ClassBuilder<BezierMover>& c);

  // The path parameter: segment number plus the fraction along it, kept below the number of
  // waypoints (the path repeats with that period).
  float pathParameter() const { return time; }
  // Puts the mover back to an earlier parameter (a rewind restores its object's pose too).
  void setPathParameter(float t) { time = t; }
  // One frame's step; `progress` is not used (the per-frame call passes 0).
  void Move(float progress);

  // The point of one cubic Bezier segment; t is clamped to 0..1.
  static engine::Vec3 CubicBezier(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                  engine::Vec3 p3, float t);

 private:
  void update() override;
  // The followed waypoints, or nullptr when there is no path to follow (reported once when that
  // is a wiring mistake rather than an empty list).
  const std::vector<engine::GameObject*>* usableWaypoints();
  void reportOnce(const std::string& problem);
  // The point of the path at parameter t >= 0.
  engine::Vec3 Plot(const std::vector<engine::GameObject*>& waypoints, float t);

  float time = 0;
  bool reported_ = false;
  engine::DebugLines* debug_ = nullptr;  // the world's, once looked up (it lives as long)
  // The waypoints' objects, looked up once per frame: nothing is destroyed during a frame's
  // updates, so they stay valid for the frame's Move.
  std::vector<engine::GameObject*> resolved_;
  // The segments evaluated in this frame's Move (its search and facing touch at most three).
  static constexpr long kNoSegment = -1;
  struct Segment {
    long index = kNoSegment;
    engine::Vec3 p0, p1, p2, p3;
  };
  std::array<Segment, 3> segments_;
  size_t nextSegment_ = 0;
  // Drops the kept segments: their waypoints may have moved since.
  void forgetSegments();
};

}  // namespace game
