// The level selection's stars: each level tile's best stars and the total, read from the
// preference store when the screen starts.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class LevelStars : public engine::Component {
 public:
  // One row per level, level 1 first; each row's first three children are star Images.
  std::vector<engine::Ref<engine::GameObject>> rows;
  engine::Ref<engine::GameObject> total;  // a Text: "12 / 30"
  engine::Color earnedColor{0.98f, 0.66f, 0.15f, 1};
  engine::Color missedColor{0.08f, 0.13f, 0.24f, 0.35f};
  static void reflect(engine::ClassBuilder<LevelStars>& c);

 private:
  void start() override;
};

}  // namespace game
