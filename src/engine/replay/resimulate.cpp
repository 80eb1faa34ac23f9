#include "engine/replay/resimulate.h"

#include "engine/core/world.h"
#include "engine/replay/replay_system.h"

namespace engine {

Recording resimulate(World& world, const Recording& recording) {
  ReplaySystem& replay = ReplaySystem::of(world);
  world.buildSceneNow(recording.scene);
  replay.feed(recording);
  world.time().setPhase(recording.phase);
  for (size_t i = 0; i < recording.frames.size(); ++i) {
    for (const RecordedPress& p : recording.presses) {
      if (p.frame != i || p.inFrame) continue;
      if (GameObject* target = world.findPath(p.target))
        world.runCalls({OperationCall{target, p.className, p.operation}});
    }
    world.runFrame(recording.frames[i].seconds);
    // The recorded attempt ended in this frame; so, if it replays exactly, has this one.
    if (!replay.recording()) break;
  }
  replay.abandonAttempt();
  return replay.lastRecording();
}

}  // namespace engine
