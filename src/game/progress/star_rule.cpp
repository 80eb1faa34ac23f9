#include "game/progress/star_rule.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Level 1 first. The late levels ask for a squarer, more central stop; the time in hand asked
// for falls, since their layouts take more of the clock (docs/levels.md has what a scripted
// drive leaves on each).
constexpr std::array<StarThresholds, 10> kThresholds = {{
    {0.25f, 8.0f, 0.45f},
    {0.25f, 8.0f, 0.45f},
    {0.25f, 7.0f, 0.40f},
    {0.25f, 6.0f, 0.35f},
    {0.25f, 6.0f, 0.35f},
    {0.20f, 5.0f, 0.30f},
    {0.20f, 5.0f, 0.30f},
    {0.15f, 4.0f, 0.25f},
    {0.12f, 3.0f, 0.20f},
    {0.10f, 3.0f, 0.20f},
}};

}  // namespace

const StarThresholds& starThresholds(int32_t level) {
  const int32_t i = std::clamp<int32_t>(level, 1, static_cast<int32_t>(kThresholds.size())) - 1;
  return kThresholds[static_cast<size_t>(i)];
}

StarRating rateCompletion(int32_t level, const CompletionMeasures& m) {
  const StarThresholds& t = starThresholds(level);
  StarRating r;
  r.hitsMet = m.hits <= 0;
  r.timeMet = m.secondsAllowed > 0 && m.secondsLeft >= t.timeShare * m.secondsAllowed;
  r.alignmentMet = std::fabs(m.angle) <= t.maxAngle && std::fabs(m.across) <= t.maxAcross;
  const int32_t lost = std::max<int32_t>(m.hits, 0) + (r.timeMet ? 0 : 1) + (r.alignmentMet ? 0 : 1);
  r.stars = std::clamp<int32_t>(3 - lost, 1, 3);
  return r;
}

}  // namespace game
