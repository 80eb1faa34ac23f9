#include "game/mechanics/checkpoints.h"

#include <stdexcept>
#include <string>

#include "engine/core/world.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// --- Checkpoint11 ---

void Checkpoint11::reflect(engine::ClassBuilder<Checkpoint11>&) {}

void Checkpoint11::onTriggerEnter(const engine::TriggerContact&) {
  world().log().info("Activate");
  if (!CheckpointActivated.empty()) CheckpointActivated.invoke();
}

// --- LookAtTargetController11 ---

void LookAtTargetController11::reflect(engine::ClassBuilder<LookAtTargetController11>& c) {
  c.field("Target", &LookAtTargetController11::Target)
      .field("smooth", &LookAtTargetController11::smooth)
      .field("damping", &LookAtTargetController11::damping);
}

void LookAtTargetController11::lateUpdate() {
  GameObject* target = Target.get();
  if (!target) return;
  GameObject& arrow = gameObject();
  Vec3 toTarget = target->position() - arrow.position();
  // A target standing on the arrow gives no direction to face: keep the present facing rather
  // than snapping to an arbitrary one.
  if (engine::normalized(toTarget) == Vec3::zero()) return;
  Quat facing = Quat::lookRotation(toTarget, Vec3::up());
  if (!smooth) {
    arrow.setRotation(facing);
    return;
  }
  float fraction = engine::clamp01(world().time().deltaTime() * damping);
  arrow.setRotation(engine::slerp(arrow.rotation(), facing, fraction));
}

// --- CheckpointController11 ---

void CheckpointController11::reflect(engine::ClassBuilder<CheckpointController11>& c) {
  c.field("CheckpointsList", &CheckpointController11::CheckpointsList)
      .field("Arrow", &CheckpointController11::Arrow)
      .privateOperation("CheckpointActivated", &CheckpointController11::CheckpointActivated);
}

engine::Handler CheckpointController11::handler() {
  return engine::Handler::of(*this, "CheckpointActivated",
                             &CheckpointController11::CheckpointActivated);
}

void CheckpointController11::start() {
  if (CheckpointsList.empty()) return;
  // Check the wiring before changing anything, so a broken route is reported and left whole
  // instead of half hidden with an invisible armed checkpoint.
  const std::string where = "object '" + gameObject().path() + "': ";
  for (size_t i = 0; i < CheckpointsList.size(); ++i)
    if (!CheckpointsList[i])
      throw std::runtime_error(where + "CheckpointsList[" + std::to_string(i) + "] is not set");
  if (!Arrow) throw std::runtime_error(where + "Arrow is not set");

  for (const auto& checkpoint : CheckpointsList) checkpoint->gameObject().setActive(false);
  CheckpointId = 0;
  SetCurrentCheckpoint(*CheckpointsList.front());
}

void CheckpointController11::SetCurrentCheckpoint(Checkpoint11& checkpoint) {
  if (Checkpoint11* current = CurrentCheckpoint.get()) {
    current->gameObject().setActive(false);
    current->CheckpointActivated.remove(handler());
  }
  CurrentCheckpoint = checkpoint;
  checkpoint.CheckpointActivated.add(handler());
  Arrow->Target = checkpoint.gameObject();
  checkpoint.gameObject().setActive(true);
}

void CheckpointController11::CheckpointActivated() {
  // A finished route has nothing to advance; a call by name can still get here.
  if (static_cast<size_t>(CheckpointId) >= CheckpointsList.size()) return;
  ++CheckpointId;
  if (static_cast<size_t>(CheckpointId) < CheckpointsList.size()) {
    SetCurrentCheckpoint(*CheckpointsList[static_cast<size_t>(CheckpointId)]);
    return;
  }
  Checkpoint11& last = *CurrentCheckpoint;
  last.gameObject().setActive(false);
  last.CheckpointActivated.remove(handler());
  Arrow->gameObject().setActive(false);
}

}  // namespace game
