// Drawing moving things between physics steps.
//
// Physics steps at 50 Hz (GameTime::kFixedStep) and the screen shows 60 frames a second or more,
// so a body drawn at its physics pose would move on some frames and not on others: judder. The
// World keeps, for each tracked object, its local pose after each of the last two steps; a frame
// draws it between them, by the share of a step the clock has run past the last one (the
// GameTime's step fraction). The drawn pose is thus up to one step behind the physics pose.
//
// Only what is drawn uses it: the renderer's draw list and views that follow a moving object
// (the follow camera, the guide lines on the ground). Game logic, physics, recordings and every
// console query keep reading the object's own pose, which nothing here changes.
//
// A jump is never smeared: an object whose pose was set outside the physics steps (a level's
// start, a restart, a script, a rewind) is drawn where it now is, and its next step starts
// from there. snap() says so explicitly for a move made inside a step.
//
// Tracking is counted (a Rigidbody tracks its object while it is active and enabled). Objects
// are held by id, so a destroyed one is simply forgotten. Main thread only, like the World.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

class MotionSmoothing {
 public:
  void track(GameObject& object);
  void untrack(GameObject& object);
  bool tracked(const GameObject& object) const;
  // Drawn at its present pose from now on, with no sweep from the pose it had.
  void snap(GameObject& object);
  void snapAll();

  // --- The World's frame calls these ---
  // Before the frame's physics steps: a tracked object moved since the last step has jumped.
  void beforeSteps();
  // After each physics step: the pose the last step left becomes the one to draw from.
  void stepped();
  // After the frame's steps: how far (0..1) the clock is past the last step.
  void setStepFraction(float fraction);
  float stepFraction() const { return fraction_; }

  // The local pose `object` is drawn at this frame: between its poses after the last two
  // steps, or its own pose when it is not tracked or was moved since the last step.
  void drawnLocalPose(const GameObject& object, Vec3& position, Quat& rotation) const;
  // The world pose it is drawn at (its parents' drawn poses times its own).
  void drawnPose(const GameObject& object, Vec3& position, Quat& rotation) const;
  Vec3 drawnPosition(const GameObject& object) const;

 private:
  struct Entry {
    const GameObject* object = nullptr;  // valid while `id` is live
    ObjectId id;
    int count = 0;
    Vec3 fromPosition, toPosition;  // after the step before last, after the last step
    Quat fromRotation, toRotation;
  };
  Entry* find(const GameObject& object);
  const Entry* find(const GameObject& object) const;
  static void restart(Entry& e, const GameObject& object);
  // Takes entries_[i] out (the last entry takes its place).
  void removeAt(size_t i);

  // The tracked objects, in no particular order (each is handled on its own), packed so that
  // the passes over all of them each step walk one array; `at_` finds an object's entry.
  std::vector<Entry> entries_;
  std::unordered_map<const GameObject*, size_t> at_;
  float fraction_ = 0;
};

}  // namespace engine
