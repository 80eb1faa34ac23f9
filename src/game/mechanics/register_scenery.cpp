/*
 * Adds the checkpoint, scenery and waypoint components to the registry passed in, pairing each
 * type with a string of the same spelling; registerGameClasses calls it while filling the
 * registry.
 */
#include "engine/core/reflection.h"
#include "game/mechanics/checkpoints.h"
#include "game/mechanics/scenery_animators.h"
#include "game/mechanics/waypoint_path.h"
#include "game/register.h"

namespace game {

void registerSceneryClasses(engine::ClassRegistry& r) {
  r.add<Checkpoint11>("Checkpoint11");
  r.add<CheckpointController11>("CheckpointController11");
  r.add<LookAtTargetController11>("LookAtTargetController11");
  r.add<imagemover>("imagemover");
  r.add<rotation>("rotation");
  r.add<CarInstiate>("CarInstiate");
  r.add<AIWayPoints>("AIWayPoints");
  r.add<BezierMover>("BezierMover");
}

}  // namespace game
