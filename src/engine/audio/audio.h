// Game audio: the sounds the game can make, synthesized in code, and the global pause switch.
//
// Game code makes sound through the World:
//
//   engine::Audio::of(world()).play(engine::Sound::Click);
//   engine::Audio::of(world()).engineNote(speedMetresPerSecond, throttle);  // every frame
//
// The calls are the same whether sound reaches a device, is rendered offline by a test, or
// goes nowhere (a headless run, a world without an AudioSystem): the game never checks.
//
// Threads: every member of Audio and AudioSystem is called on the main loop, except
// AudioSystem::render, which the sound device calls on its own thread. The two meet only in
// a briefly locked handoff inside AudioSystem.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/services.h"
#include "engine/core/world.h"

namespace engine {

class Settings;

namespace audio_internal {
enum class OneShot : uint8_t;
}

// The one-shot sounds. A collision thump has its own call because its loudness depends on
// the impact.
enum class Sound {
  Click,          // a UI button was pressed
  ParkingTick,    // the parking bar moved on a step
  LevelComplete,  // a short rising jingle (about 0.8 s)
  LevelFailed,    // a short falling one (about 1 s)
  CountdownTick,  // one second less, while the countdown runs low
  HitCone,        // the car knocked a light obstacle (a cone)
  HitCar,         // the car hit a parked car
  HitSoft,        // the car ran into something soft (hay, a padded barrier)
  HitBarrier,     // the car struck a steel barrier
};

const char* soundName(Sound sound);  // "Click", "ParkingTick", ...

template <>
struct EnumNames<Sound> {
  static constexpr EnumName<Sound> values[] = {{Sound::Click, "Click"},
                                               {Sound::ParkingTick, "ParkingTick"},
                                               {Sound::LevelComplete, "LevelComplete"},
                                               {Sound::LevelFailed, "LevelFailed"},
                                               {Sound::CountdownTick, "CountdownTick"},
                                               {Sound::HitCone, "HitCone"},
                                               {Sound::HitCar, "HitCar"},
                                               {Sound::HitSoft, "HitSoft"},
                                               {Sound::HitBarrier, "HitBarrier"}};
};

// The player's volumes, each 0 (silent) .. 1 (full). `master` scales the other three: the car
// (engine note and tyre squeal), the game's effects (thumps, parking ticks, jingles) and the
// interface (button clicks). The pause switch silences everything whatever they are.
struct Volumes {
  float master = 1, car = 1, effects = 1, interface = 1;
  bool operator==(const Volumes&) const = default;
};

// The mixer behind the game's sounds and the global pause switch. The World owns it (as its
// AudioControl, see installAudio); a platform may subclass it to feed a sound device.
class AudioSystem : public AudioControl {
 public:
  static constexpr int kDefaultSampleRate = 48000;

  // `sampleRate`: samples per second that render() produces (mono).
  explicit AudioSystem(int sampleRate = kDefaultSampleRate);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The global pause switch: while on, the output fades to silence within 10 ms and stays
  // silent, continuous voices included; sounds played meanwhile are dropped, and any one-shot
  // that was sounding is let go. Switching it off fades back in to the current engine note
  // and squeal. It holds across scenes until changed.
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }

  // Takes effect within 10 ms (a short glide, so a dragged slider does not click). Values are
  // kept within 0..1.
  void setVolumes(const Volumes& volumes);
  const Volumes& volumes() const { return volumes_; }

  // Starts a one-shot sound now (on a device, within one device buffer, ~10 ms).
  void play(Sound sound);
  // A collision thump for an impact at `impactSpeed` m/s (the closing speed of the contact):
  // louder for a harder hit, full at about 12 m/s; nothing for 0, a negative or a non-finite
  // speed.
  void thump(float impactSpeed);

  // The engine note of the player's car: `speed` in m/s (either direction), `throttle` the
  // pedal 0..1 (a negative value, reversing, counts by its size). Continuous: call it every
  // frame from update(), which runs whatever the time scale. A frame without a call lets the
  // note fade out, so a car that is hidden, switched off or destroyed goes quiet by itself.
  void engineNote(float speed, float throttle);
  // Tyre squeal at `level` 0..1 (0 is none). Continuous, like engineNote.
  void squeal(float level);

  // The frame boundary, called by the world's AudioFrames at the start of every frame:
  // continuous voices not set during the frame that ended fade out. `muted` silences the
  // output like the pause (the game is suspended: in the background or under a full-screen
  // ad) without changing paused().
  void frameStarted(bool muted);

  // Mixes the next `frames` samples into `out` (mono, -1..1, at sampleRate()). The sound
  // device's callback calls it on the audio thread; with no device, a test or an offline
  // tool may call it on any one thread. Never allocates; locks only to take the requests.
  void render(float* out, size_t frames);
  int sampleRate() const { return sampleRate_; }
  // Samples rendered so far (any thread).
  uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }
  // Whether a sound device plays this system's output.
  virtual bool hasDevice() const { return false; }

 private:
  struct Handoff;
  void publish();
  void publishOneShot(audio_internal::OneShot sound, float strength);

  int sampleRate_;
  std::unique_ptr<Handoff> handoff_;
  std::atomic<uint64_t> framesRendered_{0};

  // Main-loop state; publish() copies it into the handoff.
  bool paused_ = false;
  bool muted_ = false;
  Volumes volumes_;
  bool engineOn_ = false, engineSetThisFrame_ = false;
  float engineSpeed_ = 0, engineThrottle_ = 0;
  float squealLevel_ = 0;
  bool squealSetThisFrame_ = false;
};

// The game's handle on audio. Cheap to make; every call does nothing when the world's audio
// is not an AudioSystem.
class Audio {
 public:
  static Audio of(World& world);

  void play(Sound sound) const {
    if (system_) system_->play(sound);
  }
  void thump(float impactSpeed) const {
    if (system_) system_->thump(impactSpeed);
  }
  void engineNote(float speed, float throttle) const {
    if (system_) system_->engineNote(speed, throttle);
  }
  void squeal(float level) const {
    if (system_) system_->squeal(level);
  }
  bool available() const { return system_ != nullptr; }
  // Full volumes when there is no AudioSystem.
  const Volumes& volumes() const {
    static const Volumes full;
    return system_ ? system_->volumes() : full;
  }

 private:
  explicit Audio(AudioSystem* system) : system_(system) {}
  AudioSystem* system_;
};

// Marks the frames for the world's AudioSystem (see AudioSystem::frameStarted). Added by
// installAudio.
class AudioFrames : public WorldSystem {
 public:
  explicit AudioFrames(World& world);
  void frameStarted(World& world) override;
};

// The volume settings, 0..100 each, default 100: "volume.master", "volume.engine" (the car),
// "volume.effects" and "volume.ui" (the interface).
void defineVolumeSettings(Settings& settings);
// The volumes the settings ask for.
Volumes volumesFromSettings(const Settings& settings);

// Makes `audio` the world's audio (its AudioControl) and adds AudioFrames once. The pause
// state of the audio control it replaces carries over. The volume settings are defined and
// followed: a change reaches the mixer at once.
void installAudio(World& world, std::unique_ptr<AudioSystem> audio);

}  // namespace engine
