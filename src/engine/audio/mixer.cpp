#include "engine/audio/mixer_internal.h"

#include <algorithm>
#include <cmath>

namespace engine::audio_internal {
namespace {

// Headroom for several sounds at once.
constexpr float kMasterLevel = 0.8f;

// Leaves quiet signals untouched and bends loud sums smoothly towards +-1 instead of
// clipping them into a buzz.
float softLimit(float x) {
  float a = std::abs(x);
  if (a <= 0.5f) return x;
  float bent = 0.5f + 0.5f * std::tanh((a - 0.5f) / 0.5f);
  return x < 0 ? -bent : bent;
}

float towards(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

}  // namespace

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate),
      engine_(sampleRate),
      squeal_(sampleRate),
      gainStep_(1.0f / (kSilenceFade * static_cast<float>(sampleRate))) {}

void Mixer::setControls(const MixerControls& controls) {
  controls_ = controls;
  engine_.set(controls.engineOn, controls.engineSpeed, controls.engineThrottle);
  squeal_.set(controls.squealLevel);
}

void Mixer::trigger(OneShot sound, float strength) {
  if (controls_.silent) return;
  OneShotVoice* slot = &oneShots_[0];
  for (OneShotVoice& v : oneShots_) {
    if (!v.active()) {
      slot = &v;
      break;
    }
    if (v.elapsed() > slot->elapsed()) slot = &v;
  }
  slot->start(sound, strength, sampleRate_, nextSeed_++ * 2654435761u);
}

bool Mixer::sounding() const {
  return engine_.sounding() || squeal_.sounding() || playingOneShots() > 0;
}

size_t Mixer::playingOneShots() const {
  return static_cast<size_t>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                           [](const OneShotVoice& v) { return v.active(); }));
}

void Mixer::render(float* out, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    if (controls_.silent) {
      // The fade is there to avoid a step; with nothing sounding there is none to avoid.
      if (gain_ > 0 && !sounding()) gain_ = 0;
      if (gain_ <= 0) {
        // Faded out: freeze the continuous voices where they are and let the one-shots go,
        // so the switch coming back on resumes the car, not a sound from minutes ago.
        if (!holding_) {
          holding_ = true;
          for (OneShotVoice& v : oneShots_) v.stop();
          // Whatever plays after the pause is new and starts on its own attack: a click on
          // the button that switched the sound back on is heard whole.
          oneShotGain_ = 1;
        }
        out[i] = 0;
        continue;
      }
      gain_ = std::max(0.0f, gain_ - gainStep_);
      oneShotGain_ = std::max(0.0f, oneShotGain_ - gainStep_);
    } else {
      if (holding_) {
        holding_ = false;
        engine_.settle();
        squeal_.settle();
      }
      gain_ = std::min(1.0f, gain_ + gainStep_);
      oneShotGain_ = std::min(1.0f, oneShotGain_ + gainStep_);
    }
    carGain_ = towards(carGain_, controls_.carGain, gainStep_);
    effectsGain_ = towards(effectsGain_, controls_.effectsGain, gainStep_);
    interfaceGain_ = towards(interfaceGain_, controls_.interfaceGain, gainStep_);
    float continuous = (engine_.next() + squeal_.next()) * carGain_;
    float oneShots = 0;
    for (OneShotVoice& v : oneShots_)
      if (v.active())
        oneShots += v.next() * (v.sound() == OneShot::Click ? interfaceGain_ : effectsGain_);
    out[i] = softLimit((continuous * gain_ + oneShots * oneShotGain_) * kMasterLevel);
  }
}

}  // namespace engine::audio_internal
