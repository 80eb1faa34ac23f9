// The parking sensors' beeper as it sounds: beeps at the asked interval, a steady tone at 0, a
// quickening beat that keeps its place, silence when no one asks and under the pause switch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "rendering.h"

namespace {

using audio_test::peak;
using audio_test::span;
using engine::AudioSystem;

constexpr int kRate = AudioSystem::kDefaultSampleRate;

// Renders `seconds` one 1/60 s frame at a time, asking for `interval` in each frame.
std::vector<float> beeping(AudioSystem& audio, float interval, float seconds) {
  std::vector<float> out;
  for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
    audio.frameStarted(false);
    audio.parkingBeep(interval);
    audio_test::append(out, audio_test::render(audio, 1.0f / 60));
  }
  return out;
}

// The times (seconds) at which the output rises out of silence, 10 ms windows.
std::vector<float> onsets(const std::vector<float>& b) {
  std::vector<float> at;
  bool loud = false;
  const size_t window = kRate / 100;
  for (size_t i = 0; i + window <= b.size(); i += window) {
    const bool now =
        peak({b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + window)}) > 0.02f;
    if (now && !loud) at.push_back(static_cast<float>(i) / kRate);
    loud = now;
  }
  return at;
}

struct IntervalCase {
  float interval;  // seconds
  int beepsIn2s;
};

TEST(ParkingBeep, BeepsOncePerIntervalStartingAtOnce) {
  for (IntervalCase c : {IntervalCase{0.9f, 3}, {0.5f, 4}, {0.25f, 8}, {0.12f, 17}}) {
    AudioSystem audio;
    const auto out = beeping(audio, c.interval, 2.0f);
    const auto at = onsets(out);
    ASSERT_EQ(static_cast<int>(at.size()), c.beepsIn2s) << c.interval;
    EXPECT_LT(at.front(), 0.02f);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.interval, 0.011f);
    // The high beep is a tone, not a click: it is well above the engine's range.
    EXPECT_GT(audio_test::crossingsPerSecond(span(out, kRate, 0.01f, 0.05f), kRate), 4000);
    EXPECT_LT(audio_test::largestStep(out), 0.1f);
  }
}

TEST(ParkingBeep, IntervalZeroIsASteadyToneAndNoCallIsSilence) {
  AudioSystem audio;
  const auto tone = beeping(audio, 0, 1.0f);
  EXPECT_EQ(onsets(tone).size(), 1u);
  EXPECT_GT(audio_test::rms(span(tone, kRate, 0.1f, 1.0f)), 0.1f);
  audio.frameStarted(false);  // a frame in which the sensors ask for nothing...
  audio.frameStarted(false);  // ...has ended
  const auto after = audio_test::render(audio, 0.2f);
  EXPECT_TRUE(audio_test::silent(span(after, kRate, 0.05f, 0.2f)));
}

TEST(ParkingBeep, AQuickeningBeatKeepsItsPlaceInsteadOfRestarting) {
  AudioSystem audio;
  auto out = beeping(audio, 0.6f, 0.3f);
  audio_test::append(out, beeping(audio, 0.5f, 1.0f));
  const auto at = onsets(out);
  ASSERT_GE(at.size(), 2u);
  // The beat counted on from the first beep: its second beep comes 0.5 s after it, not 0.5 s
  // after the change at 0.3 s.
  EXPECT_NEAR(at[1], 0.5f, 0.02f);
}

TEST(ParkingBeep, ThePauseSwitchSilencesIt) {
  AudioSystem audio;
  audio.setPaused(true);
  const auto out = beeping(audio, 0.2f, 1.0f);
  EXPECT_TRUE(audio_test::silent(span(out, kRate, 0.02f, 1.0f)));
}

}  // namespace
