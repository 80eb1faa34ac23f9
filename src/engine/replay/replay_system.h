// The attempt recorder and the rewind of one World.
//
// Recording: the game calls beginAttempt in the first frame of an attempt (a component's
// start) with the player's car and what else the run depends on, and finishAttempt when the
// outcome is known. In between, every frame's length, every physics step's car command (taken
// through CarController::commandFilter), every press list the player runs, the car's trigger
// entries and contacts, and every half second the moving bodies, go into the recording. A
// scene change abandons an unfinished attempt.
//
// Feeding: a world given a recording with feed() before its scene is built replays that
// recording's car commands and in-frame presses, and holds the rewind where the recording did,
// while recording itself afresh (see resimulate.h, which also supplies the between-frame
// presses and the frames).
//
// Rewind: while the attempt runs and the time scale is above 0, holding the rewind (the
// "rewind" action, the on-screen RewindButton, or holdRewind) runs the last kRewindSeconds of
// scaled time backwards at the speed of real time: every moving body is put back, step by step
// and smoothly in between, and the rewindable components (see addRewindable) take their states
// of that moment. Game time itself keeps running (a countdown is not given back), and the car
// takes no input. When it is let go, play continues from the moment shown, with every body's
// velocity of that moment.
//
// Order in the frame: frameStarted (a fed recording's taps of the frame, which the UI handles
// as a frame starts; the frame is recorded and the rewind moves), after each physics step
// fixedStep (the step is counted and, unless rewinding, its state kept; while rewinding, the
// bodies are put back), lateFrame (the shown pose while rewinding). The system must come after the PhysicsWorld in the World's systems:
// of() makes sure of that.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/replay/recording.h"

namespace engine {

class CarController;
class Component;
class GameObject;
class Rigidbody;

class ReplaySystem : public WorldSystem {
 public:
  static constexpr float kRewindSeconds = 5;  // scaled seconds kept for a rewind

  // The replay system of `world`, added on first use (after its PhysicsWorld).
  static ReplaySystem& of(World& world);

  // --- Recording ---
  // Starts recording an attempt of `car` (the object with the player's CarController) in the
  // current scene; `setup` is the game's own account of what the run depends on (its level,
  // its car), as key and value words. Call during the attempt's first frame.
  void beginAttempt(GameObject& car, std::vector<std::pair<std::string, std::string>> setup);
  // Notes the outcome (the game's word: "complete", "failed") and stops the recording.
  void finishAttempt(const std::string& outcome);
  // Stops the recording without an outcome (the player left).
  void abandonAttempt();
  bool recording() const { return recording_; }
  // Physics steps recorded so far in the running attempt, or in the last one.
  uint32_t recordedSteps() const { return recording_ ? stepsSinceBegin() : rec_.steps; }
  // The attempt being recorded, or the last one (empty before any).
  const Recording& lastRecording() const { return rec_; }
  // Scaled seconds since the attempt began (its clock; a rewind does not turn it back).
  float attemptSeconds() const;
  // Called with every finished attempt (the game keeps its best as a ghost).
  void onFinished(std::function<void(const Recording&)> listener) {
    finishedListeners_.push_back(std::move(listener));
  }

  // --- Feeding a recording ---
  void feed(Recording recording);
  bool feeding() const { return feeding_; }

  // --- Rewind ---
  // Whether holding the rewind would do anything now.
  bool canRewind() const;
  bool rewinding() const { return rewinding_; }
  // Seconds that can be rewound now (0..kRewindSeconds).
  float rewindAvailable() const;
  // Seconds the rewind has gone back since it was first held (while rewinding).
  float rewoundSeconds() const;
  // Held by something other than the key: the on-screen button (each frame it is held) or a
  // script (until released).
  void holdRewindThisFrame() { buttonHeld_ = true; }
  void holdRewind(bool held) { scriptHeld_ = held; }

  // A component class whose state a rewind puts back: `save` appends its state as numbers to
  // the (empty) list it is given, every physics step, into a list kept from an earlier step so
  // that saving allocates nothing, and `load` takes them back (its enabled state is kept as
  // well). Components of the class present when an attempt begins are kept. Adding a class
  // again replaces its functions. The engine's own animators are rewindable from the start.
  template <typename T>
  void addRewindable(std::function<void(T&, std::vector<float>&)> save,
                     std::function<void(T&, const std::vector<float>&)> load) {
    addRewindable(
        typeid(T),
        [save](Component& c, std::vector<float>& into) { save(static_cast<T&>(c), into); },
        [load](Component& c, const std::vector<float>& v) { load(static_cast<T&>(c), v); });
  }
  void addRewindable(std::type_index type,
                     std::function<void(Component&, std::vector<float>&)> save,
                     std::function<void(Component&, const std::vector<float>&)> load);

  // --- WorldSystem ---
  void frameStarted(World& world) override;
  void fixedStep(World& world, float seconds) override;
  void lateFrame(World& world) override;
  void sceneLoaded(World& world) override;

 private:
  struct TrackedBody {
    Ref<Rigidbody> body;
    std::string path;
    int snapshotIndex = -1;  // in Recording::bodies, once it has been in a snapshot
    std::optional<BodyState> lastSnapshot;
  };
  struct TrackedComponent {
    Ref<Component> component;
    size_t kind;  // in rewindables_
  };
  struct Moment {
    std::vector<std::optional<BodyState>> bodies;  // by tracked body; none when out of the world
    uint64_t inWorldList = 0;  // the inWorld_ it was captured with (0: none yet)
    std::vector<std::pair<bool, std::vector<float>>> components;  // enabled, state
  };
  struct Rewindable {
    std::type_index type;
    std::function<void(Component&, std::vector<float>&)> save;
    std::function<void(Component&, const std::vector<float>&)> load;
  };

  void attach(World& world);
  void stop();
  BodyState stateOf(const Rigidbody& body) const;
  void takeSnapshot(bool always);
  void capture(Moment& into);
  // Brings inWorld_ up to date: looked at anew only when a body entered or left the world.
  void listBodiesInWorld();
  // Puts the world at the moment `cursor` (a fractional index into the ring), bodies at rest
  // unless `withVelocity`.
  void restore(float cursor, bool withVelocity);
  void onPress(const std::vector<OperationCall>& calls);
  void runFedPresses(uint32_t frame);  // a fed recording's taps of that frame
  DriveCommand filter(const DriveCommand& asked);
  uint32_t stepsSinceBegin() const;

  World* world_ = nullptr;
  bool recording_ = false;
  Recording rec_;
  Ref<CarController> car_;
  Ref<GameObject> carObject_;
  uint64_t stepBase_ = 0;
  double clockBase_ = 0;
  bool inFrame_ = false;
  std::vector<TrackedBody> bodies_;
  // The tracked bodies in the world, by index, as PhysicsWorld::bodiesEnteredOrLeft stood when
  // they were listed; inWorldList_ numbers each new list (0 until the first).
  std::vector<size_t> inWorld_;
  uint64_t inWorldCount_ = 0;
  uint64_t inWorldList_ = 0;
  std::vector<TrackedComponent> components_;
  std::vector<Rewindable> rewindables_;
  std::vector<std::function<void(const Recording&)>> finishedListeners_;

  bool feeding_ = false;
  Recording feed_;
  size_t feedCommand_ = 0;

  // One moment per physics step, oldest first, in a ring whose slots keep their storage, so a
  // step allocates nothing once the ring has gone round.
  std::vector<Moment> ring_;
  size_t ringHead_ = 0, ringCount_ = 0;
  const Moment& moment(size_t i) const { return ring_[(ringHead_ + i) % ring_.size()]; }
  Moment& nextMoment();
  bool rewinding_ = false;
  float cursor_ = 0;       // index into the ring being shown
  float cursorStart_ = 0;  // where the rewind began
  bool buttonHeld_ = false, scriptHeld_ = false;
};

}  // namespace engine
