// A horizontal slider: press on it and drag to pick a whole number from `minValue` to
// `maxValue`; a press anywhere on the track jumps there. While held it follows the pointer
// (also off the track, kept within its ends); let go, it keeps the value.
//
// Bound to a setting (`setting`, an Int setting of engine/settings), it shows the setting's
// value and sets it as it is dragged, so what it changes is heard or seen at once. Each
// change runs `changed` (code hook, may be empty); `released` runs when the pointer lets go
// after a drag that changed the value (for a sample sound).
//
// Drawn by the UI painter: a rounded track, the part up to the value in `fillColor`, a round
// knob, and (with `suffix` not "none") the value with that suffix to the right of the track.
// It reads the pointers in its update, as the on-screen wheel does, and only takes a press
// when nothing that takes taps lies over it (topmostAt).
#pragma once

#include <functional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class Slider : public Component {
 public:
  int32_t minValue = 0;
  int32_t maxValue = 100;
  std::string setting;  // empty: not bound
  std::string suffix = "%";
  Color trackColor{0.06f, 0.12f, 0.22f, 1};
  Color fillColor{0.98f, 0.66f, 0.15f, 1};
  Color knobColor{1, 1, 1, 1};

  std::function<void(int value)> changed;
  std::function<void(int value)> released;

  int value() const { return value_; }
  // Kept within minValue..maxValue; sets the bound setting too. Runs `changed` on a change.
  void setValue(int value);
  // 0..1 along the track.
  float fraction() const;
  bool held() const { return pointer_ >= 0; }

  static void reflect(ClassBuilder<Slider>& c);

 private:
  void start() override;
  void update() override;
  void onDisable() override { pointer_ = -1; }

  int32_t value_ = 0;
  int pointer_ = -1;  // the pointer dragging it, -1 when none
  bool movedWhileHeld_ = false;
};

}  // namespace engine
