/*
 * Fills the class registry and the console by calling each module's function in turn. The three
 * settings components are added directly here, between the ad and HUD tables. A new module has to
 * be called from these functions, since nothing registers itself.
 */
#include "game/register.h"

#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "game/settings/setting_choice_look.h"
#include "game/settings/settings_panel.h"

namespace game {

void registerGameClasses(engine::ClassRegistry& r) {
  registerLevelClasses(r);
  registerParkingAndFailureClasses(r);
  registerSceneryClasses(r);
  registerScreenClasses(r);
  registerAdClasses(r);
  r.add<SettingsPanel>("SettingsPanel");
  r.add<SettingChoiceLook>("SettingChoiceLook");
  r.add<KeepChoiceOnBack>("KeepChoiceOnBack");
  registerHudClasses(r);
  registerProgressClasses(r);
  registerEditorClasses(r);
  registerEditorScreenClasses(r);
}

void addGameConsoleCommands(engine::Console& console) {
  addHudConsoleCommands(console);
  addLevelConsoleCommands(console);
  addProgressConsoleCommands(console);
  addEditorConsoleCommands(console);
}

}  // namespace game
