// The global pause switch (the menu's sound switch) and the mute of a suspended game: all
// output stops, continuous voices included, and comes back cleanly.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "rendering.h"

namespace {

using audio_test::crossingsPerSecond;
using audio_test::largestStep;
using audio_test::peak;
using audio_test::render;
using audio_test::rms;
using audio_test::silent;
using audio_test::span;
using engine::AudioSystem;
using engine::Sound;

constexpr int kRate = AudioSystem::kDefaultSampleRate;

// A driving scene's sound: the engine pulling, the tyres squealing, the jingle playing.
void startEverything(AudioSystem& audio) {
  audio.engineNote(8, 0.8f);
  audio.squeal(0.6f);
  audio.play(Sound::LevelComplete);
}

TEST(Pause, SilencesEverythingWithinTenMillisecondsAndWhatIsPlayedMeanwhile) {
  AudioSystem audio;
  startEverything(audio);
  render(audio, 0.1f);
  audio.setPaused(true);
  EXPECT_TRUE(audio.paused());
  auto out = render(audio, 0.02f);
  EXPECT_TRUE(silent(span(out, kRate, 0.011f, 0.02f)));
  audio.play(Sound::Click);
  audio.thump(10);
  audio.engineNote(20, 1);  // the game goes on driving
  EXPECT_TRUE(silent(render(audio, 1.0f)));
}

TEST(Pause, PausingAndResumingNeverStep) {
  AudioSystem audio;
  audio.engineNote(0, 1);  // a low, loud note: a step shows up far above its own slope
  render(audio, 0.3f);
  std::vector<float> take = render(audio, 0.2f);
  float steady = largestStep(take);
  // The switch lands at a different point of the waveform each time.
  for (int i = 1; i <= 8; ++i) {
    audio_test::append(take, render(audio, 0.0013f * static_cast<float>(i)));
    audio.setPaused(true);
    audio_test::append(take, render(audio, 0.03f));
    audio.setPaused(false);
    audio_test::append(take, render(audio, 0.03f));
  }
  EXPECT_LE(largestStep(take), steady * 1.2f);
}

TEST(Pause, ResumingPicksUpTheCurrentEngineNote) {
  AudioSystem reference;
  reference.engineNote(20, 0.5f);
  render(reference, 0.4f);
  float wanted = crossingsPerSecond(render(reference, 0.2f), kRate);

  AudioSystem audio;
  audio.engineNote(2, 0.5f);
  render(audio, 0.3f);
  audio.setPaused(true);
  render(audio, 0.5f);
  audio.engineNote(20, 0.5f);  // the car sped up while the sound was off
  audio.setPaused(false);
  auto resumed = render(audio, 0.2f);
  EXPECT_GT(rms(resumed), 0.05f);
  EXPECT_NEAR(crossingsPerSecond(span(resumed, kRate, 0.015f, 0.2f), kRate), wanted, wanted * 0.03f)
      << "no slide up from the pitch it had when paused";
}

TEST(Pause, ASoundCutByThePauseOrAskedForDuringItNeverPlaysLater) {
  AudioSystem audio;
  audio.play(Sound::LevelComplete);
  render(audio, 0.1f);
  audio.setPaused(true);
  render(audio, 0.05f);
  audio.play(Sound::LevelFailed);
  audio.setPaused(false);
  EXPECT_TRUE(silent(render(audio, 1.5f)));
}

TEST(Pause, AClickOnTheButtonThatSwitchesSoundBackOnIsHeardWhole) {
  AudioSystem fresh;
  fresh.play(Sound::Click);
  float full = peak(render(fresh, 0.05f));

  AudioSystem audio;
  audio.play(Sound::LevelComplete);  // sounding when the switch goes off, so it fades
  render(audio, 0.1f);
  audio.setPaused(true);
  render(audio, 0.1f);
  audio.setPaused(false);
  audio.play(Sound::Click);
  EXPECT_GT(peak(render(audio, 0.05f)), full * 0.85f);
}

TEST(Pause, ASuspendedGameIsMutedWithoutTouchingTheSwitch) {
  AudioSystem audio;
  audio.frameStarted(false);
  audio.engineNote(8, 0.5f);
  render(audio, 0.2f);
  audio.frameStarted(true);  // a full-screen ad came up
  audio.engineNote(8, 0.5f);
  audio.play(Sound::Click);
  EXPECT_FALSE(audio.paused());
  EXPECT_TRUE(silent(span(render(audio, 0.3f), kRate, 0.011f, 0.3f)));
  audio.frameStarted(false);
  audio.engineNote(8, 0.5f);
  EXPECT_GT(rms(render(audio, 0.2f)), 0.05f);
}

TEST(Pause, StartingPausedMakesNoSoundAtAll) {
  AudioSystem audio;
  audio.setPaused(true);
  startEverything(audio);
  EXPECT_TRUE(silent(render(audio, 1.0f)));
}

}  // namespace
