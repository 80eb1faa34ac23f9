// The mixer: the two continuous voices, a small pool of one-shot voices, a master fade for
// the pause and a soft limiter. It belongs to whichever thread renders (the device's audio
// thread, or the caller of an offline render) and is never shared; AudioSystem hands it the
// game's requests between renders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/audio/voices_internal.h"

namespace engine::audio_internal {

// What the game currently asks of the continuous voices and the output.
struct MixerControls {
  bool silent = false;  // the pause switch or a suspended game: fade out and hold
  bool engineOn = false;
  float engineSpeed = 0;     // m/s
  float engineThrottle = 0;  // 0..1
  float squealLevel = 0;     // 0..1
  // The player's volumes, master included, 0..1 each: the car (engine note and squeal), the
  // game's effects (thumps, ticks, jingles) and the interface (clicks).
  float carGain = 1, effectsGain = 1, interfaceGain = 1;
};

class Mixer {
 public:
  // At most this many one-shots sound at once; a new one replaces the oldest.
  static constexpr size_t kOneShotVoices = 16;
  // How long the output takes to fade out when silenced, and back in, in seconds.
  static constexpr float kSilenceFade = 0.01f;

  explicit Mixer(int sampleRate);

  void setControls(const MixerControls& controls);
  // Starts a one-shot at the beginning of the next render. Ignored while the output is
  // silenced: a sound switched off stays off, and nothing plays late when it comes back.
  void trigger(OneShot sound, float strength);
  // Writes `frames` mono samples in -1..1.
  void render(float* out, size_t frames);

  int sampleRate() const { return sampleRate_; }
  size_t playingOneShots() const;
  bool sounding() const;

 private:
  int sampleRate_;
  MixerControls controls_;
  EngineVoice engine_;
  SquealVoice squeal_;
  std::array<OneShotVoice, kOneShotVoices> oneShots_;
  uint32_t nextSeed_ = 1;
  float gain_ = 1;         // fade of the continuous voices, 0..1
  float oneShotGain_ = 1;  // fade of the one-shots, 0..1
  float gainStep_;         // per sample
  // The volumes as heard: they glide to the controls' over kSilenceFade, so a dragged slider
  // does not click.
  float carGain_ = 1, effectsGain_ = 1, interfaceGain_ = 1;
  bool holding_ = false;   // silenced and faded out: voices are frozen
};

}  // namespace engine::audio_internal
