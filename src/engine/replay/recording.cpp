#include "engine/replay/recording.h"

#include <algorithm>

namespace engine {

const std::string* Recording::setupValue(const std::string& key) const {
  for (const auto& [k, v] : setup)
    if (k == key) return &v;
  return nullptr;
}

float Recording::duration() const {
  return snapshots.empty() ? 0.0f
                           : static_cast<float>(snapshots.back().step) * GameTime::kFixedStep;
}

namespace {

const BodyState* stateIn(const Snapshot& s, uint32_t body) {
  for (const auto& [index, state] : s.bodies)
    if (index == body) return &state;
  return nullptr;
}

}  // namespace

std::optional<BodyState> sampleBody(const Recording& r, uint32_t body, float seconds) {
  // The last snapshot at or before the time that has the body, and the first after it.
  const BodyState* a = nullptr;
  const BodyState* b = nullptr;
  float ta = 0, tb = 0;
  for (const Snapshot& s : r.snapshots) {
    const BodyState* st = stateIn(s, body);
    if (!st) continue;
    float t = static_cast<float>(s.step) * GameTime::kFixedStep;
    if (t <= seconds) {
      a = st;
      ta = t;
    } else {
      b = st;
      tb = t;
      break;
    }
  }
  if (!a && !b) return std::nullopt;
  if (!a) return *b;
  if (!b) return *a;
  // Cubic Hermite on position with the recorded velocities as tangents; the rotation turns
  // evenly between the two (half a second apart, a car turns little enough for that).
  const float h = tb - ta;
  const float u = std::clamp((seconds - ta) / h, 0.0f, 1.0f);
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2,
              h11 = u3 - u2;
  BodyState out;
  out.position = a->position * h00 + a->velocity * (h10 * h) + b->position * h01 +
                 b->velocity * (h11 * h);
  out.rotation = slerp(a->rotation, b->rotation, u);
  out.velocity = a->velocity + (b->velocity - a->velocity) * u;
  out.angularVelocity = a->angularVelocity + (b->angularVelocity - a->angularVelocity) * u;
  return out;
}

}  // namespace engine
