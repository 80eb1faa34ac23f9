// Rates a completed level on the driving screen: when the completion panel comes up, it takes
// the hits, the time left and the car's alignment in the bay, shows the stars earned and why on
// the panel, keeps the level's best, and after the first completion of the tenth level shows
// the finale with the total. It decides no outcome and makes no ad call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "game/progress/star_rule.h"

namespace game {

class LevelRating : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gameManager;    // carries gamemanag (its Car, its panel)
  engine::Ref<engine::GameObject> timer;          // carries TimeControl
  std::vector<engine::Ref<engine::GameObject>> stars;  // three star Images, left to right
  // Three Texts: time, hits, alignment, each saying what it measured and what 3 stars need.
  std::vector<engine::Ref<engine::GameObject>> reasons;
  engine::Ref<engine::GameObject> finalePanel;  // shown over the completion panel once
  engine::Ref<engine::GameObject> finaleText;   // a Text: the total
  engine::Color earnedColor{0.98f, 0.66f, 0.15f, 1};
  engine::Color missedColor{0.35f, 0.38f, 0.45f, 1};
  engine::Color metColor{0.55f, 0.9f, 0.55f, 1};
  engine::Color missedLineColor{1.0f, 0.55f, 0.45f, 1};

  // The stars of the last completion this run: 1..3, 0 before one. Class-wide, so it outlives
  // the driving screen for the console.
  static int32_t lastStars;

  // Closes the finale (its button).
  void closeFinale();

  static void reflect(engine::ClassBuilder<LevelRating>& c);

 private:
  // Every frame, also while frozen: rates once, in the frame the completion panel shows.
  void update() override;
  void rate();
  bool rated_ = false;
};

}  // namespace game
