/*
 * Turns pointer presses and drags into a whole number and keeps a bound setting in step with it.
 * The starting value comes from the setting once its name and type check out. Each update then
 * refreshes from the setting while no pointer holds the slider, captures a newly pressed pointer,
 * and passes that pointer's position through setValue until it lifts or disappears.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui.h"

namespace engine {
void Slider::reflect(ClassBuilder<Slider>& c) {
  c.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("setting", &Slider::setting)
      .field("suffix", &Slider::suffix)
      .field("trackColor", &Slider::trackColor)
      .field("fillColor", &Slider::fillColor)
      .field("knobColor", &Slider::knobColor);
}

float Slider::fraction() const {
  if (maxValue <= minValue) return 0;
  return static_cast<float>(value_ - minValue) / static_cast<float>(maxValue - minValue);
}

void Slider::setValue(int value) {
  // The inner max keeps the bounds in order, which std::clamp requires; a reversed range yields
  // minValue.
  value = std::clamp(value, minValue, std::max(minValue, maxValue));
  if (!setting.empty()) {
    Settings& s = Settings::of(world());
    // Written before the unchanged check below, so a setting that differs is corrected even when
    // value_ already matches.
    if (s.defined(setting) && s.getInt(setting) != value) s.setInt(setting, value);
  }
  if (value == value_) return;
  value_ = value;
  if (changed) changed(value);
}

void Slider::start() {
  if (!setting.empty()) {
    Settings& s = Settings::of(world());
    if (!s.defined(setting) || s.definition(setting).type != Settings::Type::Int) {
      world().log().error("Slider on '" + gameObject().path() + "': no number setting named '" +
                          setting + "'; the slider sets nothing");
      // An empty name turns off the setting lookups in setValue and update.
      setting.clear();
    } else {
      value_ = s.getInt(setting);
    }
  }
  value_ = std::clamp(value_, minValue, std::max(minValue, maxValue));
}

void Slider::update() {
  // A setting changed elsewhere (the console, a reset) shows at once.
  if (!setting.empty() && pointer_ < 0) value_ = Settings::of(world()).getInt(setting);
  const std::vector<Pointer>& pointers = world().input().pointers;
  if (pointers.empty() && pointer_ < 0) return;
  const Vec2 canvas = canvasSizeOf(gameObject());
  const UiBox box = layoutBox(gameObject(), canvas);
  auto valueAt = [&](Vec2 p) {
    // With a range of 0..100 and a box at x 200, 400 wide, a press at 300 gives 0.25 and so 25.
    const float f = box.w > 0 ? std::clamp((p.x - box.x) / box.w, 0.0f, 1.0f) : 0;
    return minValue + static_cast<int>(std::lround(f * static_cast<float>(maxValue - minValue)));
  };
  if (pointer_ < 0) {
    for (const Pointer& p : pointers)
      if (p.pressed && box.contains(p.position) &&
          topmostAt(world(), gameObject(), p.position, canvas)) {
        pointer_ = p.id;
        movedWhileHeld_ = false;
        break;
      }
    if (pointer_ < 0) return;
  }
  auto it = std::find_if(pointers.begin(), pointers.end(),
                         [&](const Pointer& p) { return p.id == pointer_; });
  // A pointer that vanished from the list ends the hold without running `released`.
  if (it == pointers.end()) {
    pointer_ = -1;
    return;
  }
  const int before = value_;
  setValue(valueAt(it->position));
  movedWhileHeld_ = movedWhileHeld_ || value_ != before;
  if (!it->down) {
    pointer_ = -1;
    if (movedWhileHeld_ && released) released(value_);
  }
}

}  // namespace engine
