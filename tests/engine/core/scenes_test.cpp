// Scene changes: what survives a load, what dies, and when the change happens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

using testing_support::journal;
using testing_support::Probe;

namespace {

// Loads small scenes from text and reads the order of component callbacks from a journal shared by
// the probes. The journal is cleared just before the part under test, so that earlier callbacks do
// not mix in. The first scene has two roots, one to be kept and one to be lost.
const char* kFirst = R"({"objects": [
  {"name": "Stays", "components": [{"type": "Probe"}], "children": [{"name": "Child"}]},
  {"name": "Goes", "components": [{"type": "Probe"}]}]})";
const char* kSecond = R"({"objects": [{"name": "New", "components": [{"type": "Probe"}]}]})";

TEST(Scenes, ALoadHappensAtTheEndOfTheFrameAndKeepsOnlyObjectsMarkedToSurvive) {
  testing_support::TestWorld t{testing_support::registerProbes};
  // Loaded first only to make its name known: "first" replaces it at once, and `loadScene` can
  // still find it later.
  t.loadSceneText("second", kSecond);
  t.loadSceneText("first", kFirst);
  t.world().keepAcrossScenes(t.object("Stays/Child"));  // marks the whole root
  // Lets the first frame's start calls pass, so the list below holds only the frame of the change.
  t.frames(1);
  journal().clear();
  // References rather than pointers, because `goes` must still be testable after its object has
  // been destroyed.
  engine::Ref<engine::GameObject> stays = &t.object("Stays"), goes = &t.object("Goes");

  t.world().loadScene("second");
  EXPECT_EQ(t.world().sceneName(), "first") << "nothing changes inside the frame";
  t.frames(1);
  EXPECT_EQ(t.world().sceneName(), "second");
  EXPECT_TRUE(stays);
  EXPECT_TRUE(t.world().findPath("Stays/Child"));
  EXPECT_FALSE(goes);
  // The frame's own passes ran first; then the old scene went and the new one was created.
  EXPECT_THAT(journal(), testing::ElementsAre("Stays.update", "Goes.update", "Stays.lateUpdate",
                                              "Goes.lateUpdate", "Goes.onDisable", "Goes.onDestroy",
                                              "New.awake", "New.onEnable"));
  journal().clear();
  t.frames(1);
  EXPECT_EQ(journal().front(), "New.start") << "a new scene starts in the next frame";
}

TEST(Scenes, ABrokenOrUnknownSceneIsReportedAndLeavesNothingOfItself) {
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::CaptureSink log(t.log());
  t.loadSceneText("first", kFirst);
  t.world().loadScene("noSuchScene");
  t.frames(1);
  EXPECT_EQ(t.world().sceneName(), "first");
  EXPECT_EQ(t.world().lastSceneError(), "no scene named 'noSuchScene'");
  EXPECT_TRUE(log.contains("Cannot load scene 'noSuchScene': no scene named 'noSuchScene'"));

  // X is well formed and stands before the failing Y, so finding no X shows that a scene is not
  // left half built.
  EXPECT_THROW(t.loadSceneText("broken", R"({"objects": [{"name": "X"},
      {"name": "Y", "components": [{"type": "NoSuchClass"}]}]})"),
               std::runtime_error);
  EXPECT_EQ(t.world().findPath("X"), nullptr);
  EXPECT_EQ(t.world().findPath("Goes"), nullptr) << "the old scene was already replaced";
}

}  // namespace
