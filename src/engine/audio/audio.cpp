/*
 * Carries sound requests from the main loop to whichever thread renders. The main loop keeps its
 * wishes in plain members; publish() copies them as one complete snapshot into the locked handoff,
 * while one-shots queue up beside it. render() takes both under the lock and mixes after releasing
 * it. The engine note and squeal must be renewed between calls to frameStarted(), or they are
 * switched off. installAudio() ties a system to a World, its pause state and its volume settings.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "engine/audio/mixer_internal.h"
#include "engine/settings/settings.h"

namespace engine {

using audio_internal::MixerControls;
using audio_internal::OneShot;

const char* soundName(Sound sound) {
  switch (sound) {
    case Sound::Click:
      return "Click";
    case Sound::ParkingTick:
      return "ParkingTick";
    case Sound::LevelComplete:
      return "LevelComplete";
    case Sound::LevelFailed:
      return "LevelFailed";
    case Sound::CountdownTick:
      return "CountdownTick";
    case Sound::HitCone:
      return "HitCone";
    case Sound::HitCar:
      return "HitCar";
    case Sound::HitSoft:
      return "HitSoft";
    case Sound::HitBarrier:
      return "HitBarrier";
  }
  return "?";
}

// The requests of the main loop wait here for the next render. The lock is held only to copy
// a few dozen bytes in or out, never while mixing, so neither side waits on the other's work.
struct AudioSystem::Handoff {
  struct Request {
    OneShot sound;
    float strength;
  };
  // More sounds than this between two renders (~10 ms on a device) are dropped; a frame's
  // worth of clicks and thumps is a handful.
  static constexpr size_t kMaxRequests = 32;

  explicit Handoff(int sampleRate) : mixer(sampleRate) {}

  std::mutex lock;
  MixerControls controls;  // guarded by lock
  // Only the first requestCount entries are meaningful, and the lock guards them as well.
  std::array<Request, kMaxRequests> requests{};
  size_t requestCount = 0;  // guarded by lock

  audio_internal::Mixer mixer;  // the rendering thread's alone
};

AudioSystem::AudioSystem(int sampleRate)
    : sampleRate_(sampleRate), handoff_(std::make_unique<Handoff>(sampleRate)) {}

// Defined here because destroying the unique_ptr needs the complete Handoff type, which the header
// only declares.
AudioSystem::~AudioSystem() = default;

void AudioSystem::setPaused(bool paused) {
  paused_ = paused;
  publish();
}

void AudioSystem::publish() {
  MixerControls c;
  // Pause and mute stay separate flags, so the end of a suspension cannot undo the player's pause.
  c.silent = paused_ || muted_;
  c.engineOn = engineOn_;
  c.engineSpeed = engineSpeed_;
  c.engineThrottle = engineThrottle_;
  c.squealLevel = squealLevel_;
  // The master volume is folded in here, so the mixer needs one gain per group: master 0.5 and car
  // 0.5 give 0.25.
  c.carGain = volumes_.master * volumes_.car;
  c.effectsGain = volumes_.master * volumes_.effects;
  c.interfaceGain = volumes_.master * volumes_.interface;
  std::lock_guard<std::mutex> hold(handoff_->lock);
  handoff_->controls = c;
}

void AudioSystem::setVolumes(const Volumes& v) {
  volumes_ = {clamp01(v.master), clamp01(v.car), clamp01(v.effects), clamp01(v.interface)};
  publish();
}

void AudioSystem::publishOneShot(OneShot sound, float strength) {
  // Dropped, not delayed: a sound asked for while the switch is off must not play later.
  if (paused_ || muted_) return;
  std::lock_guard<std::mutex> hold(handoff_->lock);
  // A full queue keeps the earliest 32 requests and refuses the new one; if nothing renders, it
  // stays at that size.
  if (handoff_->requestCount == Handoff::kMaxRequests) return;
  handoff_->requests[handoff_->requestCount++] = {sound, strength};
}

void AudioSystem::play(Sound sound) {
  OneShot s = OneShot::Click;
  switch (sound) {
    case Sound::Click:
      s = OneShot::Click;
      break;
    case Sound::ParkingTick:
      s = OneShot::ParkingTick;
      break;
    case Sound::LevelComplete:
      s = OneShot::LevelComplete;
      break;
    case Sound::LevelFailed:
      s = OneShot::LevelFailed;
      break;
    case Sound::CountdownTick:
      s = OneShot::CountdownTick;
      break;
    case Sound::HitCone:
      s = OneShot::HitCone;
      break;
    case Sound::HitCar:
      s = OneShot::HitCar;
      break;
    case Sound::HitSoft:
      s = OneShot::HitSoft;
      break;
    case Sound::HitBarrier:
      s = OneShot::HitBarrier;
      break;
  }
  publishOneShot(s, 1.0f);
}

void AudioSystem::thump(float impactSpeed) {
  float strength = audio_internal::thumpStrength(impactSpeed);
  if (strength > 0) publishOneShot(OneShot::Thump, strength);
}

void AudioSystem::engineNote(float speed, float throttle) {
  engineOn_ = true;
  engineSetThisFrame_ = true;
  engineSpeed_ = speed;
  engineThrottle_ = throttle;
  publish();
}

void AudioSystem::squeal(float level) {
  squealLevel_ = level;
  squealSetThisFrame_ = true;
  publish();
}

void AudioSystem::frameStarted(bool muted) {
  muted_ = muted;
  // The flags are tested before they are cleared. A note set in frame 1 survives the start of
  // frame 2; without another call during frame 2, it is switched off at the start of frame 3.
  if (!engineSetThisFrame_) engineOn_ = false;
  if (!squealSetThisFrame_) squealLevel_ = 0;
  engineSetThisFrame_ = false;
  squealSetThisFrame_ = false;
  publish();
}

void AudioSystem::render(float* out, size_t frames) {
  MixerControls controls;
  // A local copy lets mixing run after the lock is released, so the main loop never waits for it.
  std::array<Handoff::Request, Handoff::kMaxRequests> requests;
  size_t count = 0;
  {
    std::lock_guard<std::mutex> hold(handoff_->lock);
    controls = handoff_->controls;
    count = handoff_->requestCount;
    std::copy_n(handoff_->requests.begin(), count, requests.begin());
    handoff_->requestCount = 0;
  }
  audio_internal::Mixer& mixer = handoff_->mixer;
  // Controls go first because the mixer ignores triggers while silent: after a pause ends, the new
  // sounds must meet the updated state.
  mixer.setControls(controls);
  for (size_t i = 0; i < count; ++i) mixer.trigger(requests[i].sound, requests[i].strength);
  mixer.render(out, frames);
  // Relaxed order is enough for a bare count, since no other data is published through it.
  framesRendered_.fetch_add(frames, std::memory_order_relaxed);
}

Audio Audio::of(World& world) {
  return Audio(dynamic_cast<AudioSystem*>(&world.audio()));
}

void defineVolumeSettings(Settings& settings) {
  for (const char* name : {"volume.master", "volume.engine", "volume.effects", "volume.ui"})
    settings.defineInt(name, 100, 0, 100);
}

Volumes volumesFromSettings(const Settings& settings) {
  // The cast comes before the division, so 50 becomes 0.5 instead of being cut to 0 by integer
  // division.
  auto level = [&](const char* name) { return static_cast<float>(settings.getInt(name)) / 100; };
  return {level("volume.master"), level("volume.engine"), level("volume.effects"),
          level("volume.ui")};
}

namespace {

void applyVolumes(World& world) {
  if (auto* audio = dynamic_cast<AudioSystem*>(&world.audio()))
    audio->setVolumes(volumesFromSettings(Settings::of(world)));
}

}  // namespace

AudioFrames::AudioFrames(World& world) {
  defineVolumeSettings(Settings::of(world));
  // The settings and this system live and die with the World, so the listener stays.
  Settings::of(world).addListener([&world](const std::string& name) {
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    if (name.rfind("volume.", 0) == 0) applyVolumes(world);
  });
}

void AudioFrames::frameStarted(World& world) {
  if (auto* audio = dynamic_cast<AudioSystem*>(&world.audio()))
    audio->frameStarted(world.suspended());
}

void installAudio(World& world, std::unique_ptr<AudioSystem> audio) {
  // The pause state must be read before setAudio(), after which world.audio() is the new system.
  audio->setPaused(world.audio().paused());
  world.setAudio(std::move(audio));
  // Constructing a second AudioFrames would register a second settings listener, so a later
  // replacement of the audio reuses the first.
  if (!world.findSystem<AudioFrames>()) world.addSystem(std::make_unique<AudioFrames>(world));
  // The listener hears only changes, so the current values are applied once here, after
  // AudioFrames has defined the settings.
  applyVolumes(world);
}

}  // namespace engine
