// What each of the game's sounds sounds like, measured on offline renders: presence, length,
// level, pitch and how they respond to the game's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "engine/audio/audio.h"
#include "rendering.h"

namespace {

using audio_test::crossingsPerSecond;
using audio_test::peak;
using audio_test::render;
using audio_test::rms;
using audio_test::silent;
using audio_test::span;
using engine::AudioSystem;
using engine::Sound;

// Triggers sounds on a fresh mixer, renders them offline and checks the samples with the
// measurements from rendering.h. Most limits are ranges or ratios, so a sound can be retuned
// within them without breaking a test. Successive render() calls on one mixer continue the same
// output, which is why tests of the continuous voices render a stretch and drop it before they
// measure. One-shots are measured from their first sample instead.
constexpr int kRate = AudioSystem::kDefaultSampleRate;

// --- One-shots ---

struct OneShotCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  std::string name;
  std::function<void(AudioSystem&)> start;
  // maxLength is also where exact silence must begin. Keep it below the 2 s the test renders, or
  // there is nothing left to check for silence.
  float minLength, maxLength;  // seconds it sounds for
  std::string why;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// OneShotCase.
void PrintTo(const OneShotCase& c, std::ostream* os) {
  *os << c.name << " (" << c.why << ")";
}

class OneShotSound : public testing::TestWithParam<OneShotCase> {};

TEST_P(OneShotSound, IsHeardForItsLengthAndThenLeavesExactSilence) {
  const OneShotCase& c = GetParam();
  AudioSystem audio;
  c.start(audio);
  auto out = render(audio, 2.0f);
  // Counts up to the last sample above 1e-4, so a fading tail quieter than that doesn't lengthen
  // the sound. The silence check below is stricter and accepts only zeros. For Click, the last
  // audible sample must fall between 0.01 and 0.05 s, and everything from 0.05 s on must be
  // exactly 0.
  float length = audio_test::soundingLength(out, kRate);
  EXPECT_GT(peak(out), 0.1f) << "clearly audible";
  EXPECT_LE(peak(out), 1.0f);
  EXPECT_GE(length, c.minLength);
  EXPECT_LE(length, c.maxLength);
  EXPECT_TRUE(silent(span(out, kRate, c.maxLength, 2.0f))) << "ends on exact zero";
}

// Each row runs as a test of its own, named by the lambda at the end. Thump goes through thump()
// with an impact, as its loudness depends on one; the rest use play().
INSTANTIATE_TEST_SUITE_P(
    Sounds, OneShotSound,
    testing::Values(OneShotCase{"Click", [](AudioSystem& a) { a.play(Sound::Click); }, 0.01f, 0.05f,
                                "a press is a blip, not a beep"},
                    OneShotCase{"ParkingTick", [](AudioSystem& a) { a.play(Sound::ParkingTick); },
                                0.01f, 0.05f, "ticks come in quick runs while the bar fills"},
                    OneShotCase{"LevelComplete",
                                [](AudioSystem& a) { a.play(Sound::LevelComplete); }, 0.5f, 1.2f,
                                "a short jingle over the completion panel"},
                    OneShotCase{"LevelFailed", [](AudioSystem& a) { a.play(Sound::LevelFailed); },
                                0.5f, 1.5f, "a short jingle over the failure panel"},
                    OneShotCase{"Thump", [](AudioSystem& a) { a.thump(6.0f); }, 0.1f, 0.6f,
                                "a knock, over before the next one"},
                    OneShotCase{"CountdownTick", [](AudioSystem& a) { a.play(Sound::CountdownTick); },
                                0.02f, 0.1f, "one a second: over long before the next"},
                    OneShotCase{"HitCone", [](AudioSystem& a) { a.play(Sound::HitCone); }, 0.05f,
                                0.2f, "a light knock"},
                    OneShotCase{"HitCar", [](AudioSystem& a) { a.play(Sound::HitCar); }, 0.15f,
                                0.55f, "a crunch that lasts"},
                    OneShotCase{"HitSoft", [](AudioSystem& a) { a.play(Sound::HitSoft); }, 0.08f,
                                0.35f, "a dull thud"},
                    OneShotCase{"HitBarrier", [](AudioSystem& a) { a.play(Sound::HitBarrier); },
                                0.2f, 0.75f, "steel rings on"}),
    [](const testing::TestParamInfo<OneShotCase>& info) { return info.param.name; });

TEST(Sounds, EachKindOfObstacleSoundsDifferent) {
  // By where the energy sits: zero crossings in the first 40 ms, which tell a knock from a
  // crunch from a thud from a ring.
  std::vector<std::pair<const char*, float>> pitch;
  for (Sound s : {Sound::HitCone, Sound::HitCar, Sound::HitSoft, Sound::HitBarrier}) {
    // A new mixer for each sound, so that no tail of the previous one is counted.
    AudioSystem audio;
    audio.play(s);
    pitch.emplace_back(engine::soundName(s),
                       crossingsPerSecond(span(render(audio, 0.2f), kRate, 0.0f, 0.04f), kRate));
  }
  // Visits each pair once: four sounds make six comparisons.
  for (size_t i = 0; i < pitch.size(); ++i)
    for (size_t j = i + 1; j < pitch.size(); ++j) {
      const float a = pitch[i].second, b = pitch[j].second;
      // Divides the higher rate by the lower, so the order of the pair doesn't matter. Rates of
      // 500 and 400 give exactly 1.25 and fail, while 520 and 400 give 1.3 and pass. The inner max
      // with 1 avoids a division by zero when a sound has no crossings.
      EXPECT_GT(std::max(a, b) / std::max(std::min(a, b), 1.0f), 1.25f)
          << pitch[i].first << " and " << pitch[j].first << " sound alike";
    }
}

TEST(Sounds, NothingPlayedRendersExactSilence) {
  AudioSystem audio;
  EXPECT_TRUE(silent(render(audio, 0.5f)));
}

TEST(Sounds, TheJinglesMoveInTheirDirections) {
  AudioSystem complete, failed;
  complete.play(Sound::LevelComplete);
  failed.play(Sound::LevelFailed);
  auto up = render(complete, 1.2f);
  auto down = render(failed, 1.2f);
  // If the opening measures 600 crossings a second, the later window must exceed 900. That window
  // ends at 0.6 s, inside the jingle's length of about 0.78 s.
  EXPECT_LT(crossingsPerSecond(span(up, kRate, 0.01f, 0.1f), kRate),
            crossingsPerSecond(span(up, kRate, 0.35f, 0.6f), kRate) / 1.5f)
      << "level complete ends well above where it starts";
  EXPECT_GT(crossingsPerSecond(span(down, kRate, 0.01f, 0.15f), kRate),
            crossingsPerSecond(span(down, kRate, 0.6f, 0.95f), kRate) * 1.5f)
      << "level failed ends well below where it starts";
}

TEST(Sounds, ThumpLoudnessGrowsWithTheImpactAndSaturates) {
  float previous = 0;
  for (float impact : {0.5f, 2.0f, 5.0f, 10.0f}) {
    AudioSystem audio;
    audio.thump(impact);
    float level = peak(render(audio, 0.6f));
    // Starting from 0, the softest impact only has to be heard; each later one must peak more than
    // 20% above the one before.
    EXPECT_GT(level, previous * 1.2f) << "impact " << impact << " m/s";
    previous = level;
  }
  AudioSystem hard, harder;
  hard.thump(20.0f);
  harder.thump(80.0f);
  // Four times the impact may add at most 1% to the peak.
  EXPECT_LE(peak(render(harder, 0.6f)), peak(render(hard, 0.6f)) * 1.01f)
      << "a crash at any speed stays within the mix";
}

TEST(Sounds, NoImpactOrAnUnusableImpactMakesNoThump) {
  for (float impact : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
    AudioSystem audio;
    audio.thump(impact);
    // Would also catch a NaN that got through to the output, because NaN == 0 is false.
    EXPECT_TRUE(silent(render(audio, 0.6f))) << "impact " << impact;
  }
}

TEST(Sounds, ANewSoundIsHeardWhenEveryVoiceIsBusy) {
  // Both runs are the same up to the optional click, so any difference between their samples comes
  // from playing it. The 0.3 s rendered first is shorter than the 0.5 s LevelFailed lasts at
  // least, so the jingles are still sounding when the click arrives.
  auto withJingles = [](bool thenClick) {
    AudioSystem audio;
    for (int i = 0; i < 24; ++i) audio.play(Sound::LevelFailed);
    render(audio, 0.3f);
    if (thenClick) audio.play(Sound::Click);
    return render(audio, 0.03f);
  };
  auto busy = withJingles(false), clicked = withJingles(true);
  float difference = 0;
  for (size_t i = 0; i < busy.size(); ++i)
    difference = std::max(difference, std::abs(clicked[i] - busy[i]));
  EXPECT_GT(difference, 0.05f) << "the click is heard over a full mixer";
}

TEST(Sounds, EverythingAtOnceStaysFiniteAndWithinRange) {
  AudioSystem audio;
  for (int i = 0; i < 40; ++i) audio.thump(30.0f);
  audio.play(Sound::LevelComplete);
  audio.play(Sound::LevelFailed);
  audio.engineNote(40.0f, 1.0f);
  audio.squeal(1.0f);
  for (float s : render(audio, 1.0f)) {
    // ASSERT rather than EXPECT, so a broken mix stops at its first bad sample instead of
    // reporting thousands.
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LE(std::abs(s), 1.0f);
  }
}

// --- Engine note and squeal ---

// Pitch measured over a second after the note has settled.
float enginePitch(float speed, float throttle, int rate = kRate) {
  // The result is in zero crossings, not hertz, since a waveform may cross zero more than twice a
  // cycle. Compare it only with other crossing rates. The first 0.4 s is dropped to let the note
  // settle.
  AudioSystem audio(rate);
  audio.engineNote(speed, throttle);
  render(audio, 0.4f);
  return crossingsPerSecond(render(audio, 1.0f), rate);
}

float engineLoudness(float speed, float throttle) {
  AudioSystem audio;
  audio.engineNote(speed, throttle);
  render(audio, 0.4f);
  return rms(render(audio, 0.5f));
}

TEST(EngineNote, PitchRisesWithSpeedInEitherDirection) {
  float previous = 0;
  for (float speed : {0.0f, 3.0f, 8.0f, 15.0f, 25.0f}) {
    float pitch = enginePitch(speed, 0.5f);
    EXPECT_GT(pitch, previous * 1.1f) << speed << " m/s";
    previous = pitch;
  }
  // Over a one-second render, the tolerance of 2 is about two zero crossings.
  EXPECT_NEAR(enginePitch(-8.0f, 0.5f), enginePitch(8.0f, 0.5f), 2.0f) << "reversing";
}

TEST(EngineNote, IdlesAudiblyAndGetsLouderWithThrottle) {
  // half and full share a speed, so only the throttle separates them; idle differs from half in
  // both.
  float idle = engineLoudness(0, 0), half = engineLoudness(5, 0.5f), full = engineLoudness(5, 1);
  EXPECT_GT(idle, 0.02f) << "a standing car is still heard";
  EXPECT_GT(half, idle * 1.3f);
  EXPECT_GT(full, half * 1.3f);
  EXPECT_NEAR(engineLoudness(5, -1), full, full * 0.01f) << "the reverse pedal counts by size";
}

TEST(EngineNote, ThrottleStabsGlideInsteadOfStepping) {
  AudioSystem audio;
  audio.engineNote(5, 1);
  render(audio, 0.4f);
  std::vector<float> take = render(audio, 0.2f);
  // The steepest slope of the settled full-throttle note, the yardstick for the whole take. The
  // take opens with that same render, so the joins after it are measured too.
  float steady = audio_test::largestStep(take);
  // The pedal is released and floored again between two frames, at a different point of
  // the waveform each time.
  for (int i = 1; i <= 8; ++i) {
    audio.engineNote(5, 0);
    // The extra time grows from 1.3 ms to 10.4 ms over the eight rounds, which moves the point
    // where the pedal goes down again.
    audio_test::append(take, render(audio, 0.2f + 0.0013f * static_cast<float>(i)));
    audio.engineNote(5, 1);
    audio_test::append(take, render(audio, 0.2f));
  }
  EXPECT_LE(audio_test::largestStep(take), steady * 1.2f);
}

TEST(EngineNote, UnusableValuesStillGiveAFiniteNote) {
  AudioSystem audio;
  audio.engineNote(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
  audio.squeal(std::numeric_limits<float>::quiet_NaN());
  for (float s : render(audio, 0.3f)) ASSERT_TRUE(std::isfinite(s));
}

// A type of its own, so that PrintTo can add the unit to failure messages.
struct RateCase {
  int rate;
};
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.rate << " Hz";
}

class AtSampleRate : public testing::TestWithParam<RateCase> {};

// A device may give another rate than the one asked for; the sounds must not change.
TEST_P(AtSampleRate, PitchAndLengthsAreTheSame) {
  int rate = GetParam().rate;
  // Each pitch is worked out with its own mixer's rate, so the two compare directly although their
  // sample counts differ.
  EXPECT_NEAR(enginePitch(10, 0.5f, rate), enginePitch(10, 0.5f), 2.0f);
  AudioSystem audio(rate);
  audio.play(Sound::LevelComplete);
  // In seconds, whatever the rate: 0.78 s is 17199 samples at 22050 Hz and 34398 at 44100 Hz.
  EXPECT_NEAR(audio_test::soundingLength(render(audio, 1.5f), rate), 0.78f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Rates, AtSampleRate, testing::Values(RateCase{22050}, RateCase{44100}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                           // Gives test names such as Hz22050.
                           return "Hz" + std::to_string(info.param.rate);
                         });

TEST(Squeal, LevelSetsLoudnessAndZeroIsSilence) {
  float previous = 0;
  for (float level : {0.2f, 0.6f, 1.0f}) {
    AudioSystem audio;
    audio.squeal(level);
    render(audio, 0.3f);
    float loudness = rms(render(audio, 0.5f));
    // Loudness in proportion to the level would grow 3 times from 0.2 to 0.6 but only 1.67 times
    // from 0.6 to 1, so the last step has the least room above 1.5.
    EXPECT_GT(loudness, previous * 1.5f) << "level " << level;
    previous = loudness;
  }
  AudioSystem none;
  none.squeal(0);
  EXPECT_TRUE(silent(render(none, 0.5f)));
}

TEST(Squeal, IsAHighWhineAboveTheEngine) {
  AudioSystem audio;
  audio.squeal(1);
  render(audio, 0.3f);
  // Compared with the engine at 25 m/s, the fastest speed the pitch test above covers.
  EXPECT_GT(crossingsPerSecond(render(audio, 0.5f), kRate), 5 * enginePitch(25, 1));
}

// Continuous voices live from frame to frame: the game refreshes them every frame.
TEST(ContinuousVoices, HoldWhileRefreshedEveryFrameAndFadeOutWhenAFrameSkipsThem) {
  AudioSystem audio;
  for (int frame = 0; frame < 30; ++frame) {
    // Comes before the setters, as in a real frame: it closes the previous frame, and what is set
    // after it counts for the new one.
    audio.frameStarted(false);
    audio.engineNote(6, 0.5f);
    audio.squeal(0.5f);
    auto chunk = render(audio, 1.0f / 60.0f);
    // Leaves the first four frames, about 67 ms, for the voices to fade in.
    if (frame > 3) {
      ASSERT_GT(rms(chunk), 0.03f) << "frame " << frame;
    }
  }
  audio.frameStarted(false);  // the frame that just ended set both
  render(audio, 1.0f / 60.0f);
  audio.frameStarted(false);  // this one set neither: the car is gone
  auto fading = render(audio, 0.6f);
  EXPECT_GT(rms(span(fading, kRate, 0, 0.02f)), 0.01f) << "fades, does not cut";
  // By 0.4 s the fade must have reached exact zero, not just a very low level.
  EXPECT_TRUE(silent(span(fading, kRate, 0.4f, 0.6f)));
}

}  // namespace
