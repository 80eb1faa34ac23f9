// The controller of the driving screen ("levlscene"), one per load of it.
//
// Start-up activates the car chosen in the garage (gerragecontrol::carselection), points the
// follow camera at it, shows the stored level's object group, puts the car on the level's
// start marker and, for levels 2 to 10, starts the countdown. Every frame it polls the two
// outcome flags that the parking detector, the obstacles and the timer raise, shows the
// matching panel and clears the flag; it never decides an outcome itself. The public
// operations are the driving screen's buttons.
//
// The class is guarded: start-up, each frame's handling and each operation end silently at a
// failing step (an unassigned reference, a car index beyond Cars); steps done stay done. A
// flag is cleared only at the end of its block, so a failed handling is tried again next
// frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class gamemanag : public engine::Component {
 public:
  // Shared flag: 1 = the level was just completed and this controller has not reacted yet.
  static int32_t levelcomplete;

  std::vector<engine::Ref<engine::GameObject>> Cars;  // by garage index; hidden until chosen
  engine::Ref<engine::GameObject> Trakcamera;         // carries the FollowCamera

  // Shared flag: 1 = the level just failed and this controller has not reacted yet.
  static int32_t levelfailed;

  engine::Ref<engine::GameObject> carcontrolpanel;  // the on-screen driving controls
  engine::Ref<engine::GameObject> Car;              // the car in play, set at start-up
  engine::Ref<engine::GameObject> levelcompletePanel;
  engine::Ref<engine::GameObject> LevelfailedPanel;
  engine::Ref<engine::GameObject> resumePanel;  // the pause panel
  // For levels 1 to 9: the group of objects only that level uses (hidden until it starts)
  // and the start marker whose world position and rotation the car takes.
  engine::Ref<engine::GameObject> level1objects, level1position;
  engine::Ref<engine::GameObject> level2objects, level2position;
  engine::Ref<engine::GameObject> level3objects, level3position;
  engine::Ref<engine::GameObject> level4objects, level4position;
  engine::Ref<engine::GameObject> level5objects, level5position;
  engine::Ref<engine::GameObject> level6objects, level6position;
  engine::Ref<engine::GameObject> level7objects, level7position;
  engine::Ref<engine::GameObject> level8objects, level8position;
  engine::Ref<engine::GameObject> level9objects, level9position;
  engine::Ref<engine::GameObject> level10startingpoints;  // level 10 has no group of its own
  engine::Ref<engine::GameObject> extracar;               // shared scenery; hidden for level 9
  engine::Ref<engine::GameObject> instruction;            // shown at the start of level 1 only
  engine::Ref<engine::GameObject> settingpanel;           // the steering mode choice

  static void reflect(engine::ClassBuilder<gamemanag>& c);

  // Writes 1 to the completion key of the stored level ("level1" .. "level10"); nothing for
  // a stored level outside 1 to 10. Called by the per-frame handling of a completion.
  void levelcomp();

  // Buttons.
  void setngon();   // freezes the game and opens the steering settings
  void stering();   // steering wheel
  void tilt();      // tilt steering
  void buuton();    // on-screen left and right buttons
  void next();      // to the level selection
  void restart();   // replays the stored level through the level selection
  void pause();     // freezes the game behind the pause panel
  void onresume();  // closes the pause panel
  void home();      // to the main menu
  void off();       // closes level 1's instruction panel and starts its countdown

 private:
  void start() override;
  void update() override;
  void setUpLevel();
  void endOfLevelAds();
  void setTimeScale(float scale);
  void leaveSettings();

  int32_t getLevel = 0;  // the stored "level", read at start-up
  bool adonce = false;   // the end-of-level ads of this load have been requested
};

}  // namespace game
