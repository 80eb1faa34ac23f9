#include "game/mechanics/waypoint_path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/debug_lines.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

namespace {

constexpr float kBracketWidth = 0.0001f;  // search ends when the bracket is no wider than this
constexpr float kFacingLead = 0.001f;     // parameter step ahead used for the facing direction
constexpr engine::Color kStartHandle{1, 0, 0, 1};
constexpr engine::Color kEndHandle{0, 1, 0, 1};

}  // namespace

// --- AIWayPoints ---

void AIWayPoints::reflect(engine::ClassBuilder<AIWayPoints>& c) {
  c.field("waypoints", &AIWayPoints::waypoints).field("check", &AIWayPoints::check);
}

void AIWayPoints::start() {
  if (check) std::reverse(waypoints.begin(), waypoints.end());
}

// --- BezierMover ---

void BezierMover::reflect(engine::ClassBuilder<BezierMover>& c) {
  c.field("waypointscontainer", &BezierMover::waypointscontainer)
      .field("tangentLengths", &BezierMover::tangentLengths)
      .field("speed", &BezierMover::speed);
}

void BezierMover::update() {
  Move(0);
}

Vec3 BezierMover::CubicBezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  t = engine::clamp01(t);
  float s = 1 - t;
  return p0 * (s * s * s) + p1 * (t * s * s * 3) + p2 * (t * t * s * 3) + p3 * (t * t * t);
}

void BezierMover::reportOnce(const std::string& problem) {
  if (reported_) return;
  reported_ = true;
  world().log().error("BezierMover on '" + gameObject().path() + "': " + problem);
}

const std::vector<GameObject*>* BezierMover::usableWaypoints() {
  GameObject* container = waypointscontainer.get();
  if (!container) {
    reportOnce("waypointscontainer is not set");
    return nullptr;
  }
  const AIWayPoints* path = container->findComponent<AIWayPoints>();
  if (!path) {
    reportOnce("waypointscontainer '" + container->path() + "' has no AIWayPoints");
    return nullptr;
  }
  resolved_.clear();
  for (size_t i = 0; i < path->waypoints.size(); ++i) {
    GameObject* waypoint = path->waypoints[i].get();
    if (!waypoint) {
      reportOnce("waypoints[" + std::to_string(i) + "] of '" + container->path() + "' is not set");
      return nullptr;
    }
    resolved_.push_back(waypoint);
  }
  // An empty list has no path: nothing to follow and nothing wrong with the wiring.
  return resolved_.empty() ? nullptr : &resolved_;
}

Vec3 BezierMover::Plot(const std::vector<GameObject*>& waypoints, float t) {
  const long n = static_cast<long>(waypoints.size());
  const long i = static_cast<long>(std::floor(t));
  const float u = t - static_cast<float>(i);
  // A frame's search evaluates one or two segments a dozen times over; nothing moves the
  // waypoints meanwhile, so each segment's points are worked out once a frame.
  Segment* segment = nullptr;
  for (Segment& known : segments_)
    if (known.index == i) segment = &known;
  if (!segment) {
    auto P = [&](long k) { return waypoints[static_cast<size_t>(((k % n) + n) % n)]->position(); };
    auto T = [&](long k) {
      Vec3 here = P(k);
      return engine::normalized(engine::normalized(P(k + 1) - here) -
                                engine::normalized(P(k - 1) - here));
    };
    segment = &segments_[nextSegment_];
    nextSegment_ = (nextSegment_ + 1) % segments_.size();
    segment->index = i;
    segment->p0 = P(i);
    segment->p1 = P(i) + T(i) * tangentLengths;
    segment->p2 = P(i + 1) - T(i + 1) * tangentLengths;
    segment->p3 = P(i + 1);
  }
  if (!debug_) debug_ = &engine::DebugLines::of(world());
  debug_->add(segment->p0, segment->p1, kStartHandle);
  debug_->add(segment->p2, segment->p3, kEndHandle);
  return CubicBezier(segment->p0, segment->p1, segment->p2, segment->p3, u);
}

void BezierMover::forgetSegments() {
  for (Segment& known : segments_) known.index = kNoSegment;
}

void BezierMover::Move(float /*progress*/) {
  const std::vector<GameObject*>* waypoints = usableWaypoints();
  if (!waypoints) return;
  forgetSegments();
  GameObject& self = gameObject();
  const float d = speed * world().time().deltaTime();
  const float allowedSquared = d * d;

  // Frozen time allows no step. The search below would still settle half its final bracket
  // ahead and creep along the path frame after frame, so the parameter stays put instead.
  if (allowedSquared > 0) {
    const Vec3 from = self.position();
    float lo = time, hi = time + 1.0f;
    while (hi - lo > kBracketWidth) {
      float mid = (lo + hi) / 2;
      // Far along an endless path the floats run out of room to halve: stop rather than spin.
      if (mid == lo || mid == hi) break;
      if (allowedSquared < engine::lengthSquared(Plot(*waypoints, mid) - from))
        hi = mid;
      else
        lo = mid;
    }
    // The path repeats every n segments; keeping the parameter below n keeps its precision and
    // gives the same points as letting it grow.
    time = std::fmod((lo + hi) / 2, static_cast<float>(waypoints->size()));
  }

  const Vec3 here = Plot(*waypoints, time);
  self.setPosition(here);
  forgetSegments();  // the waypoints may hang under the mover itself
  const Vec3 ahead = Plot(*waypoints, time + kFacingLead) - here;
  // Where the path has no direction (a single waypoint, coincident waypoints) keep the facing.
  if (engine::normalized(ahead) != Vec3::zero()) self.setRotation(Quat::lookRotation(ahead));
}

}  // namespace game
