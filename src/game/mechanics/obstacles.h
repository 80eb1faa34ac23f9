// Obstacles of the level scenery that react to contact with any body, the player's car or not.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

// Fails the level at the first contact: gamemanag::levelfailed = 1, the line "failed", and
// the game frozen (time scale 0).
class levelfailed : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<levelfailed>& c);

 private:
  void onCollisionEnter(const engine::Collision& collision) override;
};

// Never fails the level: every contact empties `hittex` and is counted class-wide.
class levelfaoled : public engine::Component {
 public:
  // Contacts with any levelfaoled since one of them last started. Nothing reads it.
  static int32_t count;
  engine::Ref<engine::Text> hittex;         // emptied on every contact
  engine::Ref<engine::GameObject> hardles;  // no behaviour uses it

  static void reflect(engine::ClassBuilder<levelfaoled>& c);

 private:
  void start() override;
  void onCollisionEnter(const engine::Collision& collision) override;
};

// Marks a hurdle of the scenery; it has no behaviour.
class levelfailedhardels : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<levelfailedhardels>& c);
};

}  // namespace game
