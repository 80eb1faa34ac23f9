// The settings panel's controls: tabs for sound, controls, keys, view and progress, each a
// list of rows of a label and a control bound to a setting (game_settings.h):
//   SOUND     a slider per volume, each playing a sample of its kind of sound when let go
//   CONTROLS  the steering mode (the one in force highlighted), sensitivity, dead zone,
//             controller rumble
//   KEYS      every action with its keys: press one to bind the next key pressed (Esc
//             cancels); a key taken from another action says so; RESET KEYS
//   VIEW      camera view, graphics quality, and the view switches
//   PROGRESS  reset progress, behind a confirmation (only where `allowReset`)
// The controls are made in code the first time the panel is shown, under the object this
// component sits on (a box the size of the dialog, its centre the dialog's centre), and show
// the settings' values every frame while shown, so a change from anywhere is seen at once.
//
// `show` and `hide` show or hide `panel` (the dialog; by default this object), for the
// buttons of a screen that opens the panel itself.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/reflection.h"

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine

namespace game {

class SettingsPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> panel;
  bool allowReset = true;

  void show();
  void hide();
  // Clears the progress keys to what a fresh install has (every level locked but the first,
  // no cash, only the first car): the PROGRESS tab's confirmed reset.
  void resetProgress();

  static void reflect(engine::ClassBuilder<SettingsPanel>& c);

 private:
  void awake() override;
  void update() override;
  void build();
  void selectTab(size_t tab);
  void refresh();
  void listenForKey(engine::Action action);

  struct Choice {  // one button of a row of choices
    engine::Ref<engine::GameObject> object;
    std::string setting, value;
  };
  struct Switch {
    engine::Ref<engine::GameObject> object;
    std::string setting;
  };
  struct KeyRow {
    engine::Action action;
    engine::Ref<engine::GameObject> button;
  };

  bool built_ = false;
  std::vector<engine::Ref<engine::GameObject>> tabs_, pages_;
  std::vector<Choice> choices_;
  std::vector<Switch> switches_;
  std::vector<KeyRow> keyRows_;
  engine::Ref<engine::GameObject> keyStatus_, confirm_, progressStatus_;
  engine::Action listening_ = engine::Action::Count;
  float engineSample_ = 0;  // seconds of the engine sample still to play
};

}  // namespace game
