// The hit counter, placed on the player's car: counts the contacts of its body with objects
// tagged "Hit", shows the count in `hitcount` and fails the level at the third one. The label
// keeps its scene text until the first "Hit" contact.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

class HitCheck : public engine::Component {
 public:
  engine::Ref<engine::Text> hitcount;  // "1", "2", "3", ...

  static constexpr int32_t kHitsToFail = 3;

  static void reflect(engine::ClassBuilder<HitCheck>& c);

  // "Hit" contacts since start-up.
  int32_t hitsTaken() const { return count; }

 private:
  void start() override;
  // Logs the other party's name for every contact; a "Hit" object counts, and from the
  // third on raises gamemanag::levelfailed, logs "levelfailed" and freezes the game.
  void onCollisionEnter(const engine::Collision& collision) override;

  int32_t count = 0;  // "Hit" contacts since start-up; not reset by a failure
};

}  // namespace game
