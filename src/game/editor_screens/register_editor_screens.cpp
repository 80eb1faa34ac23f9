/*
 * Registers three editor screen components with the class registry, each under a string name equal
 * to its C++ class name.
 */
#include "engine/core/reflection.h"
#include "game/editor_screens/level_editor.h"
#include "game/editor_screens/my_levels_panel.h"
#include "game/editor_screens/text_entry.h"
#include "game/register.h"

namespace game {

void registerEditorScreenClasses(engine::ClassRegistry& r) {
  r.add<MyLevelsPanel>("MyLevelsPanel");
  r.add<LevelEditor>("LevelEditor");
  r.add<TextEntry>("TextEntry");
}

}  // namespace game
