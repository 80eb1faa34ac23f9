// Sound cues placed in scenes: a panel's jingle when it is shown, the fill bar's ticks, and the
// click of a pressed button.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/ui/sound_cues.h"
#include "engine/ui/ui.h"
#include "rendering.h"
#include "support/test_world.h"

namespace {

using audio_test::render;
using audio_test::silent;

// Changes one thing in a loaded scene, then renders the mixer and checks only whether the result
// is exact silence or not. The scene runs in a TestWorld that owns the mixer, while the fixture
// keeps a raw pointer to render from. World time and sound time are separate: t.frames() runs the
// components, render() pulls samples, and nextFrame() does both in that order. Each test runs one
// frame first, so the scene's own start is over before anything is triggered.
struct SoundCues : testing::Test {
  testing_support::TestWorld t;
  engine::AudioSystem* audio = nullptr;
  void SetUp() override {
    auto a = std::make_unique<engine::AudioSystem>();
    // Taken before the move below leaves `a` empty.
    audio = a.get();
    engine::installAudio(t.world(), std::move(a));
    t.loadSceneText("cues", R"({"objects": [
      {"name": "Shown", "components": [{"type": "SoundOnShow", "sound": "LevelComplete"}]},
      {"name": "Panel", "active": false, "components": [{"type": "SoundOnShow", "sound": "LevelFailed"}]},
      {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0}, {"type": "FillTickSound", "step": 0.25}]},
      {"name": "Go", "components": [{"type": "Button"}]},
      {"name": "Cone", "components": [{"type": "SoundOnContact", "sound": "HitCone"}]},
      {"name": "Car", "tag": "Player"},
      {"name": "Ball"}]})");
  }
  // The sound of the next frame (plus a little tail).
  std::vector<float> nextFrame() {
    t.frames(1);
    return render(*audio, 0.05f);
  }
};

TEST_F(SoundCues, APanelPlaysWhenShownButNotWhenTheSceneStartsWithItShown) {
  EXPECT_TRUE(silent(nextFrame())) << "shown by the scene file itself";
  t.object("Panel").setActive(true);
  EXPECT_FALSE(silent(nextFrame()));
}

TEST_F(SoundCues, TheBarTicksOncePerStepItGrowsPast) {
  nextFrame();
  auto& bar = *t.object("Bar").findComponent<engine::Image>();
  // With a step of 0.25, 0.2 is still short of the first step, while 0.3 below has passed it.
  bar.setFillAmount(0.2f);
  EXPECT_TRUE(silent(nextFrame()));
  bar.setFillAmount(0.3f);
  EXPECT_FALSE(silent(nextFrame()));
  render(*audio, 0.5f);  // let the tick end
  EXPECT_TRUE(silent(nextFrame())) << "no new step, no new tick";
}

TEST_F(SoundCues, AButtonPressClicks) {
  nextFrame();
  t.object("Go").findComponent<engine::Button>()->press();
  EXPECT_FALSE(silent(render(*audio, 0.05f)));
}

TEST_F(SoundCues, AnObstacleKnocksWhenThePlayersCarTouchesItAndNotAgainAtOnce) {
  nextFrame();
  engine::GameObject& cone = t.object("Cone");
  engine::GameObject& ball = t.object("Ball");
  engine::GameObject& car = t.object("Car");
  // Ball has no "Player" tag, unlike Car, and is otherwise delivered the same way.
  t.world().deliverCollision(cone, {&ball, &ball, 3});
  EXPECT_TRUE(silent(render(*audio, 0.05f))) << "only the player's car";
  t.world().deliverCollision(cone, {&car, &car, 3});
  EXPECT_FALSE(silent(render(*audio, 0.05f)));
  render(*audio, 0.5f);
  t.frames(3);  // 0.05 s later: a scrape, not a new knock
  t.world().deliverCollision(cone, {&car, &car, 3});
  EXPECT_TRUE(silent(render(*audio, 0.05f)));
  // At 60 frames a second this is 0.5 s after the ignored touch and 0.55 s after the first knock.
  t.frames(30);
  t.world().deliverCollision(cone, {&car, &car, 3});
  EXPECT_FALSE(silent(render(*audio, 0.05f))) << "half a second on, a new knock";
}

}  // namespace
