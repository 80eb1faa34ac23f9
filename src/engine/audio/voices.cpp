#include "engine/audio/voices_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::audio_internal {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
// A fading voice below this amplitude (-80 dB, a few steps of 16-bit output) stops outright
// instead of creeping towards zero for seconds.
constexpr float kInaudible = 1e-4f;

// Per-sample step of a one-pole glide that covers ~63% of the way in `seconds`.
float glideStep(float seconds, float sampleRate) {
  return 1.0f - std::exp(-1.0f / (seconds * sampleRate));
}

float finiteOrZero(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

// Ramps the last `seconds` of a sound of `length` down to exactly zero, so a voice never
// ends on a step.
float tailFade(float t, float length, float seconds) {
  return std::clamp((length - t) / seconds, 0.0f, 1.0f);
}

struct Note {
  float from, to;  // Hz; a note glides from `from` to `to` over its length
  float length;    // seconds
};

// A short rising arpeggio to a held top note for a completed level; a falling line that
// sinks at the end for a failed one.
constexpr Note kCompleteNotes[] = {{523.25f, 523.25f, 0.11f},
                                   {659.26f, 659.26f, 0.11f},
                                   {783.99f, 783.99f, 0.11f},
                                   {1046.5f, 1046.5f, 0.45f}};
constexpr Note kFailedNotes[] = {{392.0f, 392.0f, 0.17f},
                                 {311.13f, 311.13f, 0.17f},
                                 {261.63f, 261.63f, 0.17f},
                                 {233.08f, 174.61f, 0.55f}};

template <size_t N>
constexpr float totalLength(const Note (&notes)[N]) {
  float sum = 0;
  for (const Note& n : notes) sum += n.length;
  return sum;
}

}  // namespace

float Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) * (2.0f / 4294967296.0f) - 1.0f;
}

float engineFrequency(float speed, float throttle) {
  float s = std::abs(finiteOrZero(speed));
  float t = std::clamp(std::abs(finiteOrZero(throttle)), 0.0f, 1.0f);
  return std::min(55.0f + 5.5f * s + 16.0f * t, 260.0f);
}

float engineLevel(float speed, float throttle) {
  float s = std::abs(finiteOrZero(speed));
  float t = std::clamp(std::abs(finiteOrZero(throttle)), 0.0f, 1.0f);
  return 0.16f + 0.20f * t + 0.06f * std::min(s / 15.0f, 1.0f);
}

float thumpStrength(float impactSpeed) {
  float v = finiteOrZero(impactSpeed);
  if (v <= 0) return 0;
  // Perceived loudness grows slower than the impact; 12 m/s (a crash at ~43 km/h) is full.
  return std::pow(std::min(v / 12.0f, 1.0f), 0.7f);
}

// --- Engine note ---

EngineVoice::EngineVoice(int sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      frequency_(engineFrequency(0, 0)),
      targetFrequency_(frequency_),
      glide_(glideStep(0.06f, sampleRate_)),
      fade_(glideStep(0.04f, sampleRate_)) {}

void EngineVoice::set(bool on, float speed, float throttle) {
  targetFrequency_ = engineFrequency(speed, throttle);
  targetLevel_ = on ? engineLevel(speed, throttle) : 0.0f;
  float t = std::clamp(std::abs(finiteOrZero(throttle)), 0.0f, 1.0f);
  targetBrightness_ = 0.25f + 0.75f * t;
  // A note that starts from silence starts at its pitch rather than sliding up to it.
  if (level_ == 0) {
    frequency_ = targetFrequency_;
    brightness_ = targetBrightness_;
  }
}

void EngineVoice::settle() {
  frequency_ = targetFrequency_;
  brightness_ = targetBrightness_;
  level_ = targetLevel_;
}

float EngineVoice::next() {
  level_ += (targetLevel_ - level_) * fade_;
  if (targetLevel_ == 0 && level_ < kInaudible) level_ = 0;
  if (level_ == 0) return 0;
  frequency_ += (targetFrequency_ - frequency_) * glide_;
  brightness_ += (targetBrightness_ - brightness_) * glide_;
  phase_ += kTwoPi * frequency_ / sampleRate_;
  if (phase_ >= 2 * kTwoPi) phase_ -= 2 * kTwoPi;
  float x = phase_;
  // A sawtooth-like stack whose upper harmonics open up under load.
  float s =
      std::sin(x) + 0.5f * std::sin(2 * x) +
      brightness_ * (0.33f * std::sin(3 * x) + 0.25f * std::sin(4 * x) + 0.2f * std::sin(5 * x));
  // Uneven firing: a slight swell every second cycle. Always positive, so it colours the
  // note without moving its zero crossings.
  float rough = 1.0f + 0.18f * std::sin(0.5f * x);
  return level_ * 0.55f * s * rough;
}

// --- Tyre squeal ---

SquealVoice::SquealVoice(int sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)), fade_(glideStep(0.03f, sampleRate_)) {}

void SquealVoice::set(float level) {
  targetLevel_ = std::clamp(finiteOrZero(level), 0.0f, 1.0f);
}

void SquealVoice::settle() {
  level_ = targetLevel_;
}

float SquealVoice::next() {
  level_ += (targetLevel_ - level_) * fade_;
  if (targetLevel_ == 0 && level_ < kInaudible) level_ = 0;
  if (level_ == 0) return 0;
  time_ += 1.0 / sampleRate_;
  if (time_ > 1000.0) time_ -= 1000.0;  // keeps the wobble's phase precise in a long squeal
  float t = static_cast<float>(time_);
  // A rubbery whine that wavers in pitch, over a band of hiss.
  float frequency =
      1150.0f + 70.0f * std::sin(kTwoPi * 6.3f * t) + 30.0f * std::sin(kTwoPi * 1.7f * t);
  phase_ += kTwoPi * frequency / sampleRate_;
  if (phase_ >= kTwoPi) phase_ -= kTwoPi;
  float tone = std::sin(phase_) + 0.35f * std::sin(2 * phase_);
  // Band-pass of white noise around 2.4 kHz (state-variable filter).
  const float f = 2.0f * std::sin(std::numbers::pi_v<float> * 2400.0f / sampleRate_);
  const float damping = 0.6f;
  float high = noise_.next() - low_ - damping * band_;
  band_ += f * high;
  low_ += f * band_;
  return level_ * (0.24f * tone + 0.18f * band_);
}

// --- One-shots ---

float OneShotVoice::length(OneShot sound) {
  switch (sound) {
    case OneShot::Click:
      return 0.035f;
    case OneShot::ParkingTick:
      return 0.03f;
    case OneShot::Thump:
      return 0.45f;
    case OneShot::LevelComplete:
      return totalLength(kCompleteNotes);
    case OneShot::LevelFailed:
      return totalLength(kFailedNotes);
    case OneShot::CountdownTick:
      return 0.09f;
    case OneShot::HitCone:
      return 0.18f;
    case OneShot::HitCar:
      return 0.5f;
    case OneShot::HitSoft:
      return 0.3f;
    case OneShot::HitBarrier:
      return 0.7f;
  }
  return 0;
}

void OneShotVoice::start(OneShot sound, float strength, int sampleRate, uint32_t seed) {
  sound_ = sound;
  strength_ = std::clamp(finiteOrZero(strength), 0.0f, 1.0f);
  sampleRate_ = static_cast<float>(sampleRate);
  sample_ = 0;
  lengthSamples_ = static_cast<int64_t>(std::ceil(length(sound) * sampleRate_));
  phase_ = 0;
  low_ = 0;
  noise_ = Noise(seed);
  active_ = true;
}

float OneShotVoice::next() {
  if (!active_) return 0;
  if (sample_ >= lengthSamples_) {
    active_ = false;
    return 0;
  }
  float t = static_cast<float>(sample_) / sampleRate_;
  ++sample_;
  switch (sound_) {
    case OneShot::Click:
      return click(t);
    case OneShot::ParkingTick:
      return tick(t);
    case OneShot::Thump:
      return thump(t);
    case OneShot::LevelComplete:
      return jingle(t, true);
    case OneShot::LevelFailed:
      return jingle(t, false);
    case OneShot::CountdownTick:
      return countdownTick(t);
    case OneShot::HitCone:
      return bonk(t);
    case OneShot::HitCar:
      return crunch(t);
    case OneShot::HitSoft:
      return soft(t);
    case OneShot::HitBarrier:
      return clang(t);
  }
  return 0;
}

float OneShotVoice::click(float t) {
  // A bright blip with a tiny noise transient on top: a switch, not a beep.
  float tone = std::sin(kTwoPi * 1900.0f * t) * std::exp(-t / 0.005f);
  float snap = noise_.next() * std::exp(-t / 0.0012f);
  return (0.45f * tone + 0.25f * snap) * tailFade(t, length(OneShot::Click), 0.01f);
}

float OneShotVoice::tick(float t) {
  // Softer and higher than the click, so a run of ticks reads as progress, not as presses.
  float x = kTwoPi * 2900.0f * t;
  float env = std::min(1.0f, t / 0.0004f) * std::exp(-t / 0.005f);
  return 0.3f * (std::sin(x) + 0.2f * std::sin(2 * x)) * env *
         tailFade(t, length(OneShot::ParkingTick), 0.008f);
}

float OneShotVoice::thump(float t) {
  // A low body whose pitch drops quickly, plus a muffled crunch that grows with the impact.
  float frequency = 52.0f + 80.0f * std::exp(-t / 0.035f);
  phase_ += kTwoPi * frequency / sampleRate_;
  if (phase_ >= kTwoPi) phase_ -= kTwoPi;
  float body = std::sin(phase_) * std::min(1.0f, t / 0.002f) * std::exp(-t / 0.085f);
  low_ += (noise_.next() - low_) * (1.0f - std::exp(-kTwoPi * 1200.0f / sampleRate_));
  float crunch = low_ * std::exp(-t / 0.018f) * (0.3f + 0.7f * strength_);
  return strength_ * (0.9f * body + 0.8f * crunch) * tailFade(t, length(OneShot::Thump), 0.02f);
}

float OneShotVoice::jingle(float t, bool rising) {
  const Note* notes = rising ? kCompleteNotes : kFailedNotes;
  float start = 0;
  const Note* note = notes;
  for (int i = 0; i < 4; ++i) {
    note = &notes[i];
    if (t < start + note->length || i == 3) break;
    start += note->length;
  }
  float tn = std::max(t - start, 0.0f);
  float frequency = note->from + (note->to - note->from) * std::min(tn / note->length, 1.0f);
  phase_ += kTwoPi * frequency / sampleRate_;
  if (phase_ >= kTwoPi) phase_ -= kTwoPi;
  float p = phase_;
  // Each note rises from and returns to silence, so changing pitch never steps.
  float env = std::min(1.0f, tn / 0.004f) * std::exp(-tn / (rising ? 0.25f : 0.3f)) *
              tailFade(tn, note->length, 0.015f);
  float s = rising ? std::sin(p) + 0.25f * std::sin(2 * p) + 0.1f * std::sin(3 * p)
                   : std::sin(p) - std::sin(3 * p) / 9.0f + std::sin(5 * p) / 25.0f;
  return 0.4f * env * s;
}

float OneShotVoice::countdownTick(float t) {
  // A clock-like tock, lower than the parking tick so the two never read as one.
  const float x = kTwoPi * 1150.0f * t;
  const float env = std::min(1.0f, t / 0.0006f) * std::exp(-t / 0.018f);
  return 0.38f * (std::sin(x) + 0.3f * std::sin(3 * x)) * env *
         tailFade(t, length(OneShot::CountdownTick), 0.01f);
}

float OneShotVoice::bonk(float t) {
  // A hollow knock whose pitch falls a little: a light plastic shell.
  const float frequency = 340.0f + 160.0f * std::exp(-t / 0.02f);
  phase_ += kTwoPi * frequency / sampleRate_;
  if (phase_ >= kTwoPi) phase_ -= kTwoPi;
  const float env = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.04f);
  return 0.5f * (std::sin(phase_) + 0.4f * std::sin(2.7f * phase_)) * env *
         tailFade(t, length(OneShot::HitCone), 0.02f);
}

float OneShotVoice::crunch(float t) {
  // A low body under bright, gritty noise that dies away: metal giving, glass rattling.
  const float frequency = 70.0f + 60.0f * std::exp(-t / 0.05f);
  phase_ += kTwoPi * frequency / sampleRate_;
  if (phase_ >= kTwoPi) phase_ -= kTwoPi;
  const float body = std::sin(phase_) * std::exp(-t / 0.12f);
  const float n = noise_.next();
  low_ += (n - low_) * 0.35f;
  const float grit = (n - low_) * std::exp(-t / 0.09f) * (0.6f + 0.4f * std::sin(kTwoPi * 37.0f * t));
  return (0.7f * body + 0.45f * grit) * std::min(1.0f, t / 0.002f) *
         tailFade(t, length(OneShot::HitCar), 0.03f);
}

float OneShotVoice::soft(float t) {
  // Only the low end of a thud, slow to rise: something gives way under the car.
  low_ += (noise_.next() - low_) * (1.0f - std::exp(-kTwoPi * 110.0f / sampleRate_));
  const float body = std::sin(kTwoPi * 55.0f * t);
  const float env = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.07f);
  return (0.7f * body + 1.6f * low_) * env * tailFade(t, length(OneShot::HitSoft), 0.03f);
}

float OneShotVoice::clang(float t) {
  // Inharmonic partials of a steel rail, ringing on after the strike.
  const float env = std::min(1.0f, t / 0.0008f);
  const float ring = std::sin(kTwoPi * 523.0f * t) * std::exp(-t / 0.22f) +
                     0.6f * std::sin(kTwoPi * 1381.0f * t) * std::exp(-t / 0.12f) +
                     0.35f * std::sin(kTwoPi * 2214.0f * t) * std::exp(-t / 0.06f);
  const float strike = noise_.next() * std::exp(-t / 0.004f);
  return (0.3f * ring + 0.3f * strike) * env * tailFade(t, length(OneShot::HitBarrier), 0.05f);
}

}  // namespace engine::audio_internal
