// A recording of one attempt: what the run depended on, the player's input per frame and per
// physics step, what happened and when, and the moving bodies every half second.
//
// Steps and frames count from the attempt's first frame (frame 0, step 0 is the first physics
// step of the attempt). Positions are world metres, velocities metres and radians per second.
// With the same scene, setup and time phase, running the frames again with the same presses
// and car commands gives the same run (see resimulate.h); the snapshots are for watching the
// attempt back and for a ghost, which do not simulate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_time.h"
#include "engine/core/input.h"
#include "engine/core/math.h"

namespace engine {

struct RecordedFrame {
  float seconds = 0;        // the frame's unscaled length
  bool rewinding = false;   // the rewind was held in this frame
  bool operator==(const RecordedFrame&) const = default;
};

// A press list the player ran (a button), by the names a scene gives it.
struct RecordedPress {
  uint32_t frame = 0;     // before this frame, or during it when `inFrame`
  // Tapped during the frame (a pointer, handled as the frame starts), not between frames (a
  // script); a replay runs it at the same point.
  bool inFrame = false;
  std::string target;     // the object path
  std::string className;
  std::string operation;
  bool operator==(const RecordedPress&) const = default;
};

// Something the player's car met: a trigger it entered or a body it began touching.
struct RecordedEvent {
  enum class Kind : uint8_t { Trigger = 0, Contact = 1 };
  uint32_t step = 0;
  Kind kind = Kind::Trigger;
  std::string object;  // the trigger's or the other party's object path
  std::string tag;     // that object's tag
  bool operator==(const RecordedEvent&) const = default;
};

struct BodyState {
  Vec3 position;
  Quat rotation;
  Vec3 velocity;
  Vec3 angularVelocity;
};

struct Snapshot {
  uint32_t step = 0;
  // Indexes into Recording::bodies with their states; body 0 is the player's car.
  std::vector<std::pair<uint32_t, BodyState>> bodies;
};

struct Recording {
  // What the run depends on.
  std::string scene;                                        // the scene the attempt ran in
  std::vector<std::pair<std::string, std::string>> setup;  // the game's own (level, car, ...)
  std::string car;                                          // the player's car's object path
  GameTime::Phase phase;                                    // when the first frame began

  // The player's input.
  std::vector<RecordedFrame> frames;
  std::vector<DriveCommand> commands;  // one per physics step in which the car drove
  std::vector<RecordedPress> presses;

  // What happened.
  std::vector<RecordedEvent> events;
  std::string outcome;           // empty while running or when abandoned; the game's word
  uint32_t outcomeStep = 0;      // steps taken when the outcome was noted
  float outcomeSeconds = 0;      // scaled seconds of the attempt when the outcome was noted
  std::optional<BodyState> finalCar;  // the car when the recording stopped

  // For watching back: the moving bodies' paths (the car first) and their states every
  // kSnapshotSteps steps.
  std::vector<std::string> bodies;
  std::vector<Snapshot> snapshots;

  uint32_t steps = 0;  // physics steps recorded

  static constexpr uint32_t kSnapshotSteps = 25;  // half a second of physics steps

  const std::string* setupValue(const std::string& key) const;
  // Seconds from the attempt's start to the last snapshot (what a viewer can show).
  float duration() const;
};

// The car's pose `seconds` into the attempt (scaled time), from the snapshots: a cubic through
// neighbouring snapshots using their velocities, so a turn stays round; none without snapshots.
std::optional<BodyState> sampleBody(const Recording& recording, uint32_t body, float seconds);

}  // namespace engine
