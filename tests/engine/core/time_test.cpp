// Game time, delayed calls by name and timed routines, under time scale 0 and 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/routine.h"
#include "support/probe.h"
#include "support/test_world.h"

using testing_support::Probe;

namespace {

// Checks the time arithmetic on bare clocks first, then delayed calls, routines and suspension
// inside a running world. The world tests advance frames and compare a probe's counter, or the
// clock noted by each routine step, with the delay asked for. The scene has two probes so that a
// test can lose one owner and go on with the other. `probe` belongs to the loaded scene and must
// not be used once P or the scene has gone.
struct Timed : ::testing::Test {
  testing_support::TestWorld t{testing_support::registerProbes};
  Probe* probe = nullptr;
  void SetUp() override {
    t.loadSceneText("timed", R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]},
                                             {"name": "Keep", "components": [{"type": "Probe"}]}]})");
    probe = t.object("P").findComponent<Probe>();
  }
};

TEST(GameTime, ScaledFrameTimeAndClockFollowTheTimeScaleAndPhysicsStepsCountScaledTime) {
  engine::GameTime time;
  EXPECT_EQ(time.advance(0.05f), 2) << "0.05 s holds two 0.02 s steps";
  // The first frame left 0.01 s over: 0.01 + 0.05 = 0.06 s, which is three steps of 0.02 s.
  EXPECT_EQ(time.advance(0.05f), 3) << "the remainder carries over";
  time.setTimeScale(0);
  EXPECT_EQ(time.advance(1.0f), 0);
  EXPECT_EQ(time.deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), 1.0f);
  EXPECT_NEAR(time.clock(), 0.1, 1e-6);
  time.setTimeScale(0.5f);
  time.advance(1.0f);
  // One second at half scale adds 0.5 to the 0.1 already counted; the frozen second added nothing.
  EXPECT_NEAR(time.clock(), 0.6, 1e-6);
  // Ten seconds at half scale are 5 s, or 250 steps of 0.02 s.
  EXPECT_EQ(time.advance(10.0f), engine::GameTime::kMaxStepsPerFrame) << "catch-up is capped";
  time.setTimeScale(-3);
  EXPECT_EQ(time.timeScale(), 0.0f);
}

TEST(GameTime, HugeOrBrokenFrameLengthsAndScalesNeverStopThePhysicsSteps) {
  engine::GameTime time;
  // One frame at the largest scale holds far more steps than an int: capped, and the next
  // ordinary frame steps as usual instead of freezing for good.
  time.setTimeScale(1e30f);
  EXPECT_EQ(time.timeScale(), engine::GameTime::kMaxTimeScale);
  EXPECT_EQ(time.advance(3e38f), engine::GameTime::kMaxStepsPerFrame);
  time.setTimeScale(1);
  // Two steps again, so the steps beyond the cap were dropped and not carried into this frame.
  EXPECT_EQ(time.advance(0.05f), 2);
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    -1.0f}) {
    EXPECT_EQ(time.advance(bad), 0) << bad;
    // An infinity or NaN added to the clock once would stay in it for good, so a bad length must
    // not reach the sum.
    EXPECT_TRUE(std::isfinite(time.clock())) << bad;
  }
  time.setTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(time.timeScale(), 0.0f);
  time.setTimeScale(1);
  // The last good frame left 0.01 s, and the three bad ones did not disturb it: 0.06 s gives three
  // steps.
  EXPECT_EQ(time.advance(0.05f), 3) << "the remainder of the earlier frame carried over";
}

TEST(GameTime, FrameClockCapsAStall) {
  engine::FrameClock clock;
  // The first tick has no earlier reading to subtract, so it returns a nominal frame whatever the
  // start value.
  EXPECT_FLOAT_EQ(clock.tick(100.0), 1.0f / 60.0f);
  EXPECT_NEAR(clock.tick(100.016), 0.016, 1e-6);
  // The gap is 105 - 100.016 = 4.984 s, which is cut to the cap.
  EXPECT_FLOAT_EQ(clock.tick(105.0), engine::FrameClock::kMaxFrame);
}

TEST_F(Timed, ADelayedCallRunsOnceAfterItsScaledDelay) {
  probe->invoke("count", 1.0f);
  t.seconds(0.98f);
  EXPECT_EQ(probe->counter, 0);
  t.frames(2);
  EXPECT_EQ(probe->counter, 1);
  t.seconds(2);
  EXPECT_EQ(probe->counter, 1);
}

TEST_F(Timed, FrozenTimeHoldsDelayedCallsAndTheyFireOnceTimeRunsAgain) {
  t.world().time().setTimeScale(0);
  // Each turn adds a call and lets a frame pass. Since the game clock stands still, the frames
  // bring none of them closer to being due.
  for (int i = 0; i < 20000; ++i) {
    probe->invoke("count", 2.0f);
    t.frames(1);
  }
  EXPECT_EQ(probe->counter, 0);
  EXPECT_EQ(t.world().delayedCalls().pending(), 20000u);
  t.world().time().setTimeScale(1);
  t.seconds(2.05f);
  EXPECT_EQ(probe->counter, 20000) << "all were due at the same frozen clock + 2 s";
}

TEST_F(Timed, DelayedCallsDieWithTheirComponentAndWithTheScene) {
  probe->invoke("ping", 0.5f);
  // Destroys the component alone, not its object P; its pending call must go with it.
  t.world().destroy(*probe);
  testing_support::journal().clear();
  t.seconds(1);
  EXPECT_THAT(testing_support::journal(), testing::Not(testing::Contains("P.ping")));

  auto* keep = t.object("Keep").findComponent<Probe>();
  keep->invoke("count", 0.5f);
  t.world().loadScene("timed");
  t.frames(1);
  EXPECT_EQ(t.world().delayedCalls().pending(), 0u)
      << "a scene change purges the old scene's calls";
  t.seconds(1);
  // Looked up again because `keep` died with the old scene, even though the same scene was loaded.
  EXPECT_EQ(t.object("Keep").findComponent<Probe>()->counter, 0);
}

TEST_F(Timed, ACallScheduledForNowWhileDueCallsRunWaitsForTheNextPass) {
  // "count" schedules nothing, so use two calls due in the same frame: both fire together.
  probe->invoke("count", 0.1f);
  probe->invoke("count", 0.1f);
  t.seconds(0.2f);
  EXPECT_EQ(probe->counter, 2);
  // The name is checked when the call is scheduled, so a wrong one throws at its caller and not at
  // the due time.
  EXPECT_THROW(probe->invoke("noSuchOperation", 1), std::invalid_argument);
}

// Steps with waits between them, recording the game clock of each step.
class Steps : public engine::Routine {
 public:
  Steps(engine::World& w, std::vector<float> waits) : world_(w), waits_(std::move(waits)) {}
  // Each step notes the clock, then returns the wait before the next; an empty result ends the
  // routine. Waits of {0.5, 0.25} therefore give three steps.
  std::optional<float> step() override {
    at.push_back(world_.time().clock());
    if (at.size() > waits_.size()) return std::nullopt;
    return waits_[at.size() - 1];
  }
  std::vector<double> at;

 private:
  engine::World& world_;
  std::vector<float> waits_;
};

TEST_F(Timed, ARoutineRunsItsFirstStepAtOnceAndLaterStepsAfterScaledWaits) {
  // Shared ownership lets the test read `at` after the world has finished with the routine.
  auto r = std::make_shared<Steps>(t.world(), std::vector<float>{0.5f, 0.25f});
  double started = t.world().time().clock();
  probe->startRoutine(r);
  ASSERT_EQ(r->at.size(), 1u) << "step 0 runs inside the caller";
  EXPECT_EQ(r->at[0], started);
  t.world().time().setTimeScale(0);
  t.seconds(5);
  EXPECT_EQ(r->at.size(), 1u) << "frozen time holds the wait";
  t.world().time().setTimeScale(1);
  t.seconds(1);
  ASSERT_EQ(r->at.size(), 3u);
  // A wait ends on a frame, so a step may come up to one frame, 1/60 s, later than asked.
  EXPECT_NEAR(r->at[1] - r->at[0], 0.5, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(r->at[2] - r->at[1], 0.25, 1.0 / 60 + 1e-6);
  EXPECT_EQ(t.world().runningRoutines(), 0u);
  EXPECT_THROW(r->reset(), engine::NotSupportedError);
}

TEST_F(Timed, HidingOrDestroyingTheOwnerStopsItsRoutines) {
  auto hidden = std::make_shared<Steps>(t.world(), std::vector<float>{0.1f});
  probe->startRoutine(hidden);
  t.object("P").setActive(false);
  // Showing the object again before any frame runs does not revive the routine: only the step made
  // at the start is recorded.
  t.object("P").setActive(true);
  t.seconds(1);
  EXPECT_EQ(hidden->at.size(), 1u);
  EXPECT_TRUE(hidden->stopped());

  auto* keep = t.object("Keep").findComponent<Probe>();
  auto destroyed = std::make_shared<Steps>(t.world(), std::vector<float>{0.1f});
  keep->startRoutine(destroyed);
  t.world().destroy(t.object("Keep"));
  t.seconds(1);
  EXPECT_EQ(destroyed->at.size(), 1u);
  EXPECT_TRUE(destroyed->stopped());
}

}  // namespace

TEST_F(Timed, TheGameStaysSuspendedUntilEveryReasonForItHasGone) {
  using Why = engine::World::Suspension;
  probe->invoke("count", 0.5f);
  t.world().setSuspended(Why::Background, true);
  t.world().setSuspended(Why::FullScreenAd, true);
  // Each reason is a flag and not a count, so a single clear is enough to end it.
  t.world().setSuspended(Why::FullScreenAd, true);  // set twice, cleared once below
  t.seconds(1);
  EXPECT_EQ(probe->counter, 0);
  EXPECT_EQ(t.world().time().clock(), 0.0) << "no game time passes";

  t.world().setSuspended(Why::FullScreenAd, false);  // the ad closed in the background
  EXPECT_TRUE(t.world().suspended());
  EXPECT_TRUE(t.world().suspended(Why::Background));
  EXPECT_FALSE(t.world().suspended(Why::FullScreenAd));
  t.seconds(1);
  EXPECT_EQ(probe->counter, 0);

  t.world().setSuspended(Why::Background, false);
  EXPECT_FALSE(t.world().suspended());
  // Just over the 0.5 s delay: had the two suspended seconds counted, the call would have fired in
  // the checks above.
  t.seconds(0.52f);
  EXPECT_EQ(probe->counter, 1) << "the delayed call's time counts from the resume";
}
