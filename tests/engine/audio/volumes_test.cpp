// The player's volumes: each reaches its own kind of sound, master scales all of them, and
// the pause switch still silences everything at full volume.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/settings/settings.h"
#include "rendering.h"
#include "support/test_world.h"

namespace {

using audio_test::render;
using audio_test::rms;
using engine::AudioSystem;
using engine::Sound;
using engine::Volumes;

// Quiet enough to stay below the limiter, so loudness scales straight with the volume.
void engineSound(AudioSystem& a) { a.engineNote(4, 0.3f); }
void clickSound(AudioSystem& a) { a.play(Sound::Click); }
void thumpSound(AudioSystem& a) { a.thump(3); }

// The loudness of `sound` at `volumes`, against the same sound at full volume.
float loudnessAt(const Volumes& volumes, const std::function<void(AudioSystem&)>& sound) {
  auto measure = [&](const Volumes& v) {
    AudioSystem audio;
    audio.setVolumes(v);
    render(audio, 0.02f);  // past the volume's glide
    sound(audio);
    return rms(render(audio, 0.1f));
  };
  const float full = measure(Volumes{});
  EXPECT_GT(full, 0.001f);
  return measure(volumes) / full;
}

TEST(Volumes, EachKindOfSoundFollowsItsOwnVolumeAndTheMaster) {
  struct Case {
    const char* what;
    std::function<void(AudioSystem&)> sound;
    Volumes volumes;
    float loudness;
  };
  const Case cases[] = {
      {"engine at car 50", engineSound, {1, 0.5f, 1, 1}, 0.5f},
      {"engine at effects 0", engineSound, {1, 1, 0, 0}, 1},
      {"engine at master 25", engineSound, {0.25f, 1, 1, 1}, 0.25f},
      {"click at interface 40", clickSound, {1, 1, 1, 0.4f}, 0.4f},
      {"click at car and effects 0", clickSound, {1, 0, 0, 1}, 1},
      {"thump at effects 50", thumpSound, {1, 1, 0.5f, 1}, 0.5f},
      {"thump at interface 0", thumpSound, {1, 1, 1, 0}, 1},
      {"thump at master 50, effects 50", thumpSound, {0.5f, 1, 0.5f, 1}, 0.25f},
      {"click at master 0", clickSound, {0, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(loudnessAt(c.volumes, c.sound), c.loudness, 0.02f) << c.what;
}

TEST(Volumes, ValuesOutsideZeroToOneAreKeptWithin) {
  AudioSystem audio;
  audio.setVolumes({2, -1, 0.5f, 1});
  EXPECT_EQ(audio.volumes(), (Volumes{1, 0, 0.5f, 1}));
}

TEST(Volumes, ThePauseSwitchStaysTheMasterMute) {
  AudioSystem audio;
  audio.setVolumes({1, 1, 1, 1});
  engineSound(audio);
  render(audio, 0.05f);
  audio.setPaused(true);
  render(audio, 0.02f);
  engineSound(audio);
  clickSound(audio);
  EXPECT_TRUE(audio_test::silent(render(audio, 0.1f)));
}

TEST(Volumes, TheSettingsReachTheWorldsMixerAtOnceAndCarryOverAReplacedMixer) {
  testing_support::TestWorld t;
  engine::World& world = t.world();
  engine::installAudio(world, std::make_unique<AudioSystem>());
  engine::Settings& s = engine::Settings::of(world);
  s.setInt("volume.engine", 30);
  s.setInt("volume.master", 50);
  EXPECT_EQ(engine::Audio::of(world).volumes(), (Volumes{0.5f, 0.3f, 1, 1}));
  engine::installAudio(world, std::make_unique<AudioSystem>());
  EXPECT_EQ(engine::Audio::of(world).volumes(), (Volumes{0.5f, 0.3f, 1, 1}));
}

}  // namespace
