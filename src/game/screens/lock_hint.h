// A tap on a locked level's tile says which level opens it ("COMPLETE LEVEL 4 TO OPEN LEVEL
// 5") in the level selection's hint line, for `showSeconds`. It sits on a tap area inside the
// tile's lock, so it goes with the lock once the level is open.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class LockHint : public engine::Component {
 public:
  int32_t level = 2;                     // the locked level, 2..10
  engine::Ref<engine::GameObject> hint;  // a Text, shown while it speaks
  float showSeconds = 2.5f;              // real time

  void explain();  // the tap area's button
  static void reflect(engine::ClassBuilder<LockHint>& c);

 private:
  void update() override;
  float left_ = 0;
};

}  // namespace game
