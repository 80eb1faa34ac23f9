/*
 * Bends analog steering travel into the steering asked of the car, sets the build-up rate for held
 * keys, and defines and reads the two settings behind both.
 */
#include "engine/vehicle/steering_feel.h"

#include <algorithm>
#include <cmath>

#include "engine/settings/settings.h"

namespace engine {

float SteeringFeel::shape(float raw) const {
  if (!std::isfinite(raw)) return 0;
  const float travel = std::min(1.0f, std::fabs(raw));
  // The 0.9 cap keeps the divisor below at 0.1 or more.
  const float dead = std::clamp(static_cast<float>(deadzone) / 100.0f, 0.0f, 0.9f);
  if (travel <= dead) return 0;
  const float beyond = (travel - dead) / (1 - dead);
  // With sensitivity 75, dead zone 20 and raw 0.5, beyond is 0.375, the exponent 0.5 and the
  // result about 0.61.
  const float exponent = std::exp2((50.0f - static_cast<float>(std::clamp(sensitivity, 0, 100))) / 25.0f);
  return std::copysign(std::pow(beyond, exponent), raw);
}

float SteeringFeel::keyRate() const {
  const int s = std::clamp(sensitivity, 0, 100);
  if (s >= 100) return 1e6f;
  return std::exp2(static_cast<float>(s) / 12.5f) * 0.5f + 0.9f;
}

void SteeringFeel::define(Settings& settings) {
  const SteeringFeel defaults;
  settings.defineInt("steering.sensitivity", defaults.sensitivity, 0, 100);
  settings.defineInt("steering.deadzone", defaults.deadzone, 0, 100);
}

SteeringFeel SteeringFeel::from(const Settings& settings) {
  return {settings.getInt("steering.sensitivity"), settings.getInt("steering.deadzone")};
}

}  // namespace engine
