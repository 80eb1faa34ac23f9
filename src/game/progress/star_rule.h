// Stars for a completed level, from three measures: the hits taken, the share of the level's
// time limit left, and how straight and centred the car stands in the bay. The rule, with its
// thresholds per level, is written down in docs/stars.md; keep the two together.
//
// Every completion earns at least one star. Three stars need all of: no hit, at least
// `timeShare` of the limit left, and the car within `maxAngle` of the bay's axis and
// `maxAcross` of its centre line. Each hit costs a star, and so does each of the other two
// measures that misses.
#pragma once

#include <array>
#include <cstdint>

namespace game {

struct StarThresholds {
  float timeShare;  // 0..1 of the level's limit left
  float maxAngle;   // degrees off the bay's axis
  float maxAcross;  // metres off the bay's centre line
};

// For levels 1..10; tighter on the later levels.
const StarThresholds& starThresholds(int32_t level);

struct CompletionMeasures {
  int32_t hits = 0;          // "Hit" contacts taken
  float secondsLeft = 0;     // of the countdown, scaled seconds
  float secondsAllowed = 0;  // the level's limit
  float angle = 0;           // degrees off the bay's axis, 0..90
  float across = 0;          // metres off the bay's centre line (either side)
};

struct StarRating {
  int32_t stars = 1;  // 1..3
  bool timeMet = false;
  bool hitsMet = false;  // no hit
  bool alignmentMet = false;
};

// A level outside 1..10 is rated by level 10's thresholds.
StarRating rateCompletion(int32_t level, const CompletionMeasures& m);

}  // namespace game
