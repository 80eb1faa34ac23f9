// The driving screen's recording of each attempt, its rewind, its replay and its ghost (on the
// "GameManager" object of "levlscene", beside the level controller).
//
// Start-up begins recording the attempt with the chosen car (the controller's `Cars` by
// gerragecontrol::carselection) and the stored level as the run's setup, and puts up the ghost
// of the best completed attempt of that level with that car, if one is kept. The first frame
// the level-complete or level-failed panel is shown, the attempt is finished as "complete" or
// "failed"; a completed attempt that ranks above the kept one becomes the new ghost.
//
// The Replay buttons of the two panels call `replay`: the attempt plays back in the viewer
// (`viewer`), with the panel set aside and the HUD (`hud`) hidden until the viewer closes. The viewer's buttons call
// `closereplay`, `replaypause`, `replayspeed` (0.5x, 1x, 2x, 4x in turn) and `replayview`
// (chase, orbit). Rewinding is the engine's (engine/replay): it runs only while the attempt
// does.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace engine {
class World;
struct Recording;
}  // namespace engine

namespace game {

class AttemptReplay : public engine::Component {
 public:
  engine::Ref<engine::GameObject> controller;  // carries the gamemanag of this screen
  engine::Ref<engine::GameObject> viewer;      // the replay viewer's panel
  engine::Ref<engine::GameObject> hud;         // the driving HUD, hidden behind the viewer
  engine::Ref<engine::Text> timeLabel;         // "12.3 s"
  engine::Ref<engine::Text> speedLabel;        // "1x"
  engine::Ref<engine::Text> viewLabel;         // "CHASE" / "ORBIT"
  engine::Ref<engine::Image> pauseIcon;        // "pause" while playing, "play" while paused

  static void reflect(engine::ClassBuilder<AttemptReplay>& c);

  // Buttons.
  void replay();       // plays the finished attempt back
  void closereplay();  // back to the panel
  void replaypause();  // pauses or resumes the playback
  void replayspeed();  // the next speed
  void replayview();   // chase or orbit

 private:
  void start() override;
  void update() override;
  void lateUpdate() override;
  void setPanelsAside(bool aside);

  std::string ghostKey_;
  bool viewing_ = false;
  bool aside_ = false;
  engine::Vec2 completeOffset_, failedOffset_;
};

// The setup words of an attempt and putting them back: the stored "level" and the garage's
// car, which decide how a run of the driving screen goes.
constexpr const char* kSetupLevel = "level";
constexpr const char* kSetupCar = "car";
// Puts `recording`'s setup on `world` before it runs the recording again; false (nothing
// changed) when a word is missing or not a number.
bool applyAttemptSetup(engine::World& world, const engine::Recording& recording);

// Which of two completed attempts of one level and car is kept as the ghost: the faster.
// (One place to rank them, so stars can come first once levels award them.)
bool ranksAbove(const engine::Recording& candidate, const engine::Recording& best);

// The name the best attempt of a level with a car is kept under ("level3-car1").
std::string ghostKeyOf(int32_t level, int32_t car);

}  // namespace game
