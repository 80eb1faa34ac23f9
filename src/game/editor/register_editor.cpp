/*
 * Connects the editor to the engine: each world holds its editing session as a service, and
 * CustomLevelStage is registered by name with the class registry.
 */
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "game/editor/custom_level_stage.h"
#include "game/editor/editor_session.h"
#include "game/register.h"

namespace game {

namespace {

struct EditorSessionService : engine::WorldService {
  EditorSession session;
};

}  // namespace

EditorSession& EditorSession::of(engine::World& world) {
  return world.service<EditorSessionService>().session;
}

void registerEditorClasses(engine::ClassRegistry& r) {
  r.add<CustomLevelStage>("CustomLevelStage");
}

}  // namespace game
