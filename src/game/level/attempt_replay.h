// The driving screen's recording of each attempt, its rewind and its replay (on the
// "GameManager" object of "levlscene", beside the level controller).
//
// Start-up begins recording the attempt with the chosen car (the controller's `Cars` by
// gerragecontrol::carselection) and the stored level as the run's setup; the first frame the
// level-complete or level-failed panel is shown, the attempt is finished as "complete" or
// "failed". Rewinding is the engine's (engine/replay): it runs only while the attempt does.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {
class World;
struct Recording;
}  // namespace engine

namespace game {

class AttemptReplay : public engine::Component {
 public:
  engine::Ref<engine::GameObject> controller;  // carries the gamemanag of this screen

  static void reflect(engine::ClassBuilder<AttemptReplay>& c);

 private:
  void start() override;
  void update() override;
};

// The setup words of an attempt and putting them back: the stored "level" and the garage's
// car, which decide how a run of the driving screen goes.
constexpr const char* kSetupLevel = "level";
constexpr const char* kSetupCar = "car";
// Puts `recording`'s setup on `world` before it runs the recording again; false (nothing
// changed) when a word is missing or not a number.
bool applyAttemptSetup(engine::World& world, const engine::Recording& recording);

}  // namespace game
