// Watching a recorded attempt back in the scene it was driven in.
//
// start() freezes the game (time scale 0; the old scale comes back at stop) and from then on,
// every frame (lateFrame, after the components' updates), puts each recorded body at its pose
// `time()` seconds into the attempt, sampled from the recording's snapshots. The playback time
// runs with real time times `speed()`, and stops at the end of the recording (it stays
// there, paused, until seek or stop). In the chase view the follow camera follows the car as in
// play; in the orbit view it is set aside and the camera circles the car, looking at it.
// stop() gives every body its state from before start() (pose and velocities), the follow
// camera back, and calls `onStopped`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/replay/recording.h"

namespace engine {

class FollowCamera;
class Rigidbody;

class ReplayPlayer : public WorldSystem {
 public:
  enum class View { Chase, Orbit };
  static constexpr float kSpeeds[] = {0.5f, 1, 2, 4};

  static ReplayPlayer& of(World& world);

  // Plays `recording` from its start; a recording without snapshots has nothing to show and
  // returns false.
  bool start(const Recording& recording);
  void stop();
  bool playing() const { return playing_; }

  // One of kSpeeds; false (unchanged) for any other value.
  bool setSpeed(float speed);
  float speed() const { return speed_; }
  // The next of kSpeeds, after 4x back to 0.5x.
  void nextSpeed();
  // Seconds into the attempt, kept within 0..duration().
  void seek(float seconds);
  float time() const { return time_; }
  float duration() const { return recording_.duration(); }
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  void setView(View view);
  View view() const { return view_; }
  const Recording& recording() const { return recording_; }
  // Counts the playbacks started (what a view of one tells from the next).
  uint64_t playbackCount() const { return playbacks_; }

  // Called when the playback stops (the game shows its panel again).
  std::function<void()> onStopped;

  // --- WorldSystem ---
  void lateFrame(World& world) override;
  void sceneLoaded(World& world) override;

 private:
  struct Shown {
    uint32_t index;  // in Recording::bodies
    Ref<Rigidbody> body;
    Ref<GameObject> object;
    BodyState before;
    Vec3 velocityBefore, spinBefore;
  };
  void show();

  World* world_ = nullptr;
  bool playing_ = false;
  uint64_t playbacks_ = 0;
  bool paused_ = false;
  Recording recording_;
  float time_ = 0;
  float speed_ = 1;
  View view_ = View::Chase;
  float orbitAngle_ = 0;  // radians
  float timeScaleBefore_ = 1;
  std::vector<Shown> shown_;
  Ref<FollowCamera> camera_;
};

}  // namespace engine
