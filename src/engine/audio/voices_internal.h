// The game's sounds, synthesized sample by sample: the engine note and the tyre squeal (one
// continuous voice each) and the short one-shot sounds. Everything here runs on whichever
// thread renders the mixer; nothing allocates or locks.
//
// Each voice produces mono samples at the rate it was made for; `next()` returns one sample,
// roughly within -1..1 before the mixer's master level and limiter.
#pragma once

#include <cstdint>

namespace engine::audio_internal {

// The one-shot sounds the mixer can start. Thump carries a strength (0..1).
enum class OneShot : uint8_t {
  Click,
  ParkingTick,
  LevelComplete,
  LevelFailed,
  Thump,
  CountdownTick,
  HitCone,
  HitCar,
  HitSoft,
  HitBarrier
};

// A small deterministic noise source (xorshift), so renders repeat exactly.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1) {}
  // Uniform in -1..1.
  float next();

 private:
  uint32_t state_;
};

// The pitch and loudness of the engine note for a car going `speed` (m/s, either direction)
// with the throttle at `throttle` (0..1). Pitch rises with speed and a little with throttle;
// loudness rises mostly with throttle.
float engineFrequency(float speed, float throttle);  // Hz
float engineLevel(float speed, float throttle);      // linear amplitude

// How loud a collision thump is (0..1) for an impact at `impactSpeed` m/s. Grows with the
// impact and saturates for a hard crash; 0 for no impact or a non-finite one.
float thumpStrength(float impactSpeed);

class EngineVoice {
 public:
  explicit EngineVoice(int sampleRate);
  // Targets; the voice glides to them over a few tens of milliseconds so per-frame updates do
  // not step audibly. Off fades the note out.
  void set(bool on, float speed, float throttle);
  // Jumps to the targets (after a silence, when a glide would be heard as a stale pitch).
  void settle();
  float next();
  // Whether the voice is producing any sound right now.
  bool sounding() const { return level_ > 0; }

 private:
  float sampleRate_;
  float frequency_, level_ = 0, brightness_ = 0;
  float targetFrequency_, targetLevel_ = 0, targetBrightness_ = 0;
  float phase_ = 0;  // 0..4 pi: two cycles, for the half-rate firing roughness
  float glide_, fade_;
};

class SquealVoice {
 public:
  explicit SquealVoice(int sampleRate);
  void set(float level);  // 0..1
  void settle();
  float next();
  // Whether the voice is producing any sound right now.
  bool sounding() const { return level_ > 0; }

 private:
  float sampleRate_;
  float level_ = 0, targetLevel_ = 0;
  float phase_ = 0;
  double time_ = 0;
  float fade_;
  Noise noise_{0x5eed1234u};
  float band_ = 0, low_ = 0;  // state-variable filter of the noise
};

class OneShotVoice {
 public:
  OneShotVoice() = default;
  void start(OneShot sound, float strength, int sampleRate, uint32_t seed);
  float next();
  bool active() const { return active_; }
  OneShot sound() const { return sound_; }
  void stop() { active_ = false; }
  // Seconds since start; the oldest voice is the one replaced when all are busy.
  float elapsed() const { return static_cast<float>(sample_) / sampleRate_; }

  // How long each sound lasts, in seconds.
  static float length(OneShot sound);

 private:
  float click(float t);
  float tick(float t);
  float thump(float t);
  float jingle(float t, bool rising);
  float countdownTick(float t);
  float bonk(float t);    // a hollow plastic knock (a cone)
  float crunch(float t);  // sheet metal and glass (a parked car)
  float soft(float t);    // a dull, padded thud (hay, a soft barrier)
  float clang(float t);   // a ringing steel rail (a barrier)

  OneShot sound_ = OneShot::Click;
  float strength_ = 1;
  float sampleRate_ = 48000;
  int64_t sample_ = 0;
  int64_t lengthSamples_ = 0;
  float phase_ = 0;
  float low_ = 0;  // low-pass state for the thump's crunch
  Noise noise_;
  bool active_ = false;
};

}  // namespace engine::audio_internal
