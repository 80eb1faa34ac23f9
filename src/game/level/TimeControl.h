// The level countdown of the driving screen.
//
// At start-up it lowers StopLevelTime and takes the stored level's time limit from its table.
// While StopLevelTime is 1 it counts the remaining time down by the scaled frame time (so a
// paused game freezes it) and shows it as "M:S"; while it is 0 the label is blank. When the
// remaining time drops below zero it blanks the label, lowers StopLevelTime and raises
// gamemanag::levelfailed, and keeps doing so every frame of this load. It never starts
// itself: the level controller raises StopLevelTime, which is why this class starts first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

// What the countdown label shows: whole minutes and the rounded seconds after them.
struct CountdownShown {
  int32_t minutes = 0;
  long seconds = 0;
  bool operator==(const CountdownShown&) const = default;
};

class TimeControl : public engine::Component {
 public:
  engine::Ref<engine::Text> levelTime;  // shows the remaining time; blank while stopped

  // Shared flag: 1 = the countdown runs and is shown; 0 = stopped and blank.
  static int32_t StopLevelTime;

  // Seconds allowed for level L (1..20) at entry L-1. The game offers levels 1 to 10.
  static constexpr std::array<float, 20> kLevelSeconds = {
      30, 30, 25, 45, 50, 70, 45, 20, 40, 60, 100, 200, 200, 260, 200, 200, 410, 410, 810, 810};

  static void reflect(engine::ClassBuilder<TimeControl>& c);

  // Seconds of the countdown left (scaled game time); the level's full time until it starts.
  float remaining() const { return timeOfEach; }

 private:
  void start() override;
  void update() override;

  int32_t checkLevel = 0;  // the stored "level", read at start-up
  float timeOfEach = 0;    // remaining seconds of scaled game time
  // The label last written out and what it shows (nothing before the first).
  std::string label_;
  std::optional<CountdownShown> labelShows_;
};

// The countdown label for `secondsLeft` >= 0: whole minutes (fraction dropped), ":", then the
// remainder in seconds rounded to the nearest whole number, an exact half up, with no leading
// zero. Minutes are truncated and seconds rounded, so 59.6 reads "0:60" and 119.7 "1:60".
std::string countdownLabel(float secondsLeft);
// The same in two steps: what the label shows for `secondsLeft`, and its words.
CountdownShown countdownShown(float secondsLeft);
std::string countdownLabel(CountdownShown shown);

}  // namespace game
