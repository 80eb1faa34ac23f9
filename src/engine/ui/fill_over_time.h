// A loading bar that keeps pace with the wait it stands for: each time it is shown, it fills
// its object's Image from empty to full over `duration` seconds of scaled game time (the time
// base of the delayed calls and routines behind a loading screen), then stays full.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class FillOverTime : public Component {
 public:
  float duration = 3;  // scaled seconds from shown to full
  static void reflect(ClassBuilder<FillOverTime>& c);

 private:
  void onEnable() override;
  void update() override;
  void apply();
  float elapsed_ = 0;  // scaled seconds since shown
};

}  // namespace engine
