// A loading bar fills over its duration of scaled time from each time it is shown.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/test_world.h"

namespace {

// Image is filled horizontally by FillOverTime, whose duration of 2 makes one second half a bar.
// Loading, the parent, starts inactive so that the test picks the moment of showing.
const char* kBar = R"({"objects": [
  {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "Loading", "active": false, "children": [
      {"name": "Bar", "components": [
        {"type": "UiRect"}, {"type": "Image", "fillMethod": "horizontal"},
        {"type": "FillOverTime", "duration": 2}]}]}]}]})";

TEST(FillOverTime, FillsTheBarOverItsDurationFromEachTimeItIsShown) {
  testing_support::TestWorld t;
  t.loadSceneText("bar", kBar);
  engine::GameObject& loading = t.object("Ui/Loading");
  auto& bar = t.object("Ui/Loading/Bar").component<engine::Image>();
  loading.setActive(true);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 0) << "empty when it comes up";
  t.seconds(1);
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.02f);
  t.world().time().setTimeScale(0);
  t.seconds(1);
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.02f) << "frozen game time holds it";
  t.world().time().setTimeScale(1);
  // One second was counted before the freeze, so this makes 2.5 of the 2 needed; the fill has to
  // stop at 1 rather than reach 1.25.
  t.seconds(1.5f);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 1) << "full, and it stays full";

  // Only the parent is toggled, so Bar has to restart when an ancestor is shown again.
  loading.setActive(false);
  loading.setActive(true);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 0) << "shown again, it starts again";
}

}  // namespace
