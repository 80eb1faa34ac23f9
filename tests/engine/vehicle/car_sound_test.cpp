// The player's car makes its sounds through the world's audio: the engine note follows the
// car's speed and the engine's load, the tyres squeal while they slide, a collision thumps.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/rendering.h"
#include "vehicle_world.h"

using audio_test::crossingsPerSecond;
using audio_test::peak;
using audio_test::render;
using audio_test::silent;
using vehicle_testing::DrivingWorld;

namespace {

struct CarSound : ::testing::Test {
  explicit CarSound(const std::string& extra = "") : w("car_saloon", extra) {
    auto a = std::make_unique<engine::AudioSystem>();
    audio = a.get();
    engine::installAudio(w.t.world(), std::move(a));
  }
  // Runs `seconds` of physics steps, rendering the sound of each, and returns the sound of the
  // last `keep` seconds.
  std::vector<float> play(float seconds, float keep = 0.2f) {
    std::vector<float> out;
    const int steps = static_cast<int>(seconds / vehicle_testing::kStep + 0.5f);
    for (int i = 0; i < steps; ++i) {
      w.steps(1);
      std::vector<float> s = render(*audio, vehicle_testing::kStep);
      out.insert(out.end(), s.begin(), s.end());
    }
    const auto kept = static_cast<size_t>(keep * static_cast<float>(audio->sampleRate()));
    if (out.size() > kept) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kept));
    return out;
  }
  DrivingWorld w;
  engine::AudioSystem* audio = nullptr;
};

TEST_F(CarSound, TheEngineIdlesAtRestAndItsNoteRisesWithTheCarsSpeed) {
  const std::vector<float> idle = play(1);
  ASSERT_FALSE(silent(idle));
  EXPECT_FLOAT_EQ(w.controller().engineLoad(), 0);
  w.drive(1, 0, 0);
  w.seconds(0.5f);
  EXPECT_GT(w.controller().engineLoad(), 0.9f) << "full throttle, far below top speed";
  const std::vector<float> fast = play(4);
  EXPECT_GT(w.controller().speed(), 9);
  EXPECT_LT(w.controller().engineLoad(), 0.5f) << "the pull fades at the top speed";
  EXPECT_GT(crossingsPerSecond(fast, audio->sampleRate()),
            1.5f * crossingsPerSecond(idle, audio->sampleRate()));
}

TEST_F(CarSound, BackingUpLoadsTheEngineToo) {
  w.drive(0, 0, 1);  // the brake at a standstill backs up
  w.seconds(0.5f);
  EXPECT_LT(w.controller().forwardSpeed(), -0.3f);
  EXPECT_GT(w.controller().engineLoad(), 0.9f);
}

TEST_F(CarSound, TheTyresSlideInAHandbrakeTurnButHoldTheRoadInAFullLockTurn) {
  // The squeal starts at 1.2 m/s of sliding and is full at 3.5 (car_controller.cpp).
  w.drive(1, 0, 0);
  w.seconds(3);
  EXPECT_LT(w.controller().tyreSlide(), 0.2f) << "straight on";
  w.drive(1, 1, 0);
  float most = 0;
  for (int i = 0; i < 100; ++i) {
    w.steps(1);
    most = std::max(most, w.controller().tyreSlide());
  }
  EXPECT_LT(most, 1.2f) << "full lock at speed, on grip";
  w.drive(0, 1, 0, true);
  most = 0;
  for (int i = 0; i < 25; ++i) {
    w.steps(1);
    most = std::max(most, w.controller().tyreSlide());
  }
  EXPECT_GT(most, 3.5f) << "the handbrake holds the rear wheels";
}

TEST_F(CarSound, ACarWithoutControlsIsSilent) {
  w.controller().controls = {};
  w.drive(1, 0, 0);
  EXPECT_TRUE(silent(play(1)));
}

struct CarHittingAWall : CarSound {
  CarHittingAWall()
      : CarSound(R"(, {"name": "Wall", "position": [0, 1, 14], "components": [
          {"type": "Collider", "size": [10, 2, 0.5]}]})") {}
};

TEST_F(CarHittingAWall, TheImpactThumpsOverTheEngineNote) {
  w.drive(1, 0, 0);
  // The loudest the engine gets on the way, up to just short of the wall ...
  float approach = 0;
  for (int i = 0; i < 200 && w.car().position().z < 11.5f; ++i)
    approach = std::max(approach, peak(play(vehicle_testing::kStep, vehicle_testing::kStep)));
  ASSERT_GT(w.controller().speed(), 6);
  // ... and the impact, with the nose 1.8 m further on.
  EXPECT_GT(peak(play(0.3f, 0.3f)), 1.5f * approach);
}

}  // namespace
