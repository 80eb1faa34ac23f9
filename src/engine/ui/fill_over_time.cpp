/*
 * Converts accumulated scaled time into an Image's fill fraction, starting over on each enable.
 */
#include "engine/ui/fill_over_time.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

void FillOverTime::reflect(ClassBuilder<FillOverTime>& c) {
  c.field("duration", &FillOverTime::duration);
}

void FillOverTime::onEnable() {
  elapsed_ = 0;
  apply();
}

void FillOverTime::update() {
  elapsed_ += world().time().deltaTime();
  apply();
}

void FillOverTime::apply() {
  // Halfway through, 1.5 of 3 seconds gives 0.5; a duration of zero or less means full at once,
  // avoiding the division.
  if (Image* image = gameObject().findComponent<Image>())
    image->setFillAmount(duration > 0 ? elapsed_ / duration : 1.0f);
}

}  // namespace engine
