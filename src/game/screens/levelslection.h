// The level selection screen's controller (scene "levelselection").
//
// Ten level buttons; level N+1 is playable once "levelN" reads 1 (per key, not cumulative;
// level 1 is always playable and "level10" is not read here). Tapping level N stores
// "level" = N and starts a loading sequence: the loading panel shows at once, and the driving
// screen ("levlscene") is asked for 2.5 s + 0.5 s of game time later (two separate waits).
// The driving screen reads the stored level.
//
// A restart from the driving screen raises the shared flag `restart`; start-up then runs the
// loading sequence at once, without waiting for a tap, and clears the flag, so the stored
// level is played again.
//
// Every hook and operation runs guarded: a missing reference or an array with fewer than nine
// entries ends that call silently, with the steps before it done.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

class LoadingSequence;

class levelslection : public engine::Component {
 public:
  // Levels 2..10 have a lock; entry i of both arrays belongs to level i + 2.
  static constexpr int kLockedLevels = 9;

  engine::Ref<engine::GameObject> levelselectionpanel;  // holds the level buttons
  engine::Ref<engine::GameObject> loadingpanel;         // drawn over the level panel while loading
  std::vector<engine::Ref<engine::GameObject>> Levellocks;  // locks of levels 2..10
  std::vector<engine::Ref<engine::Button>> Levels;          // buttons of levels 2..10
  // Shared flag: 1 = replay the stored level at once; anything else = wait for a choice.
  static int32_t restart;

  // Button operations: store the level, then start a loading sequence. They do not block a
  // second tap; the layout's loading panel catches taps while it is up.
  void level1();
  void level2();
  void level3();
  void level4();
  void level5();
  void level6();
  void level7();
  void level8();
  void level9();
  void level10();
  void back();  // to the garage; stores nothing

  static void reflect(engine::ClassBuilder<levelslection>& c);

 private:
  void start() override;
  // A new loading sequence owned by this component, not yet started.
  std::shared_ptr<LoadingSequence> loadingpanelOn();
  void chooseLevel(int32_t level);
  void applyLockStates();
};

}  // namespace game
