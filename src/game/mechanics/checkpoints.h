// Checkpoint guidance: a route of trigger volumes armed one at a time, and a guide arrow that
// turns towards the armed one. The guidance neither completes nor fails a level and touches no
// shared flag or preference.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

// A trigger volume that announces every entry. Any body counts: there is no tag test.
class Checkpoint11 : public engine::Component {
 public:
  // Called, in the order added, each time a collider enters this object's trigger volume
  // (after the frame's physics steps). Not a scene field: the route controller fills it.
  engine::CallbackList CheckpointActivated;

  static void reflect(engine::ClassBuilder<Checkpoint11>& c);

 private:
  // Logs "Activate", then invokes CheckpointActivated if it holds any handler.
  void onTriggerEnter(const engine::TriggerContact& contact) override;
};

// The turning guide arrow. It runs in the late pass, after every per-frame update, so it
// faces where its target is at the end of the frame.
class LookAtTargetController11 : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Target;  // what the arrow faces; none: the arrow stands still
  bool smooth = true;                      // turn gradually (true) or snap (false)
  float damping = 6.0f;  // per second of scaled time: the turn covers frame time x damping of
                         // the remaining angle each frame (clamped to all of it)

  static void reflect(engine::ClassBuilder<LookAtTargetController11>& c);

 private:
  void lateUpdate() override;
};

// Owns the route: at start every checkpoint is hidden and the first one is shown and armed;
// entering the armed one arms the next; entering the last hides it and the arrow.
// Only the armed checkpoint's callback list holds this controller's handler, so a checkpoint
// already passed never advances the route again.
class CheckpointController11 : public engine::Component {
 public:
  std::vector<engine::Ref<Checkpoint11>> CheckpointsList;  // the route, first checkpoint first
  engine::Ref<LookAtTargetController11> Arrow;             // points at the armed checkpoint

  static void reflect(engine::ClassBuilder<CheckpointController11>& c);

  // The armed checkpoint (after the route is finished: the last one), or none before start.
  Checkpoint11* currentCheckpoint() const { return CurrentCheckpoint.get(); }
  // Position of the armed checkpoint in CheckpointsList; equals its length once finished.
  int32_t checkpointId() const { return CheckpointId; }

 private:
  // An empty route does nothing. A route with an unset entry, or without an arrow, is reported
  // as a failure of this start and left as the scene built it.
  void start() override;
  void SetCurrentCheckpoint(Checkpoint11& checkpoint);
  // The handler put into the armed checkpoint's list.
  void CheckpointActivated();
  engine::Handler handler();

  engine::Ref<Checkpoint11> CurrentCheckpoint;
  int32_t CheckpointId = 0;
};

}  // namespace game
