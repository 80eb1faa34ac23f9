// Which button a tap reaches: the topmost shown one under the point, and only when it is
// usable; hidden, disabled or unusable buttons never fire, and a panel that blocks taps shields
// what lies below it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "support/test_world.h"

namespace {

// Each corner of the canvas holds one situation; every rect is anchored at the bottom-left.
std::string rect(int x, int y, int w = 100, int h = 100) {
  // With both anchors and the pivot at 0, the offset is the box's bottom-left corner in canvas
  // pixels, so tap points can be read straight off the numbers: rect(200, 0) covers x 200 to 300
  // and y 0 to 100.
  return R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) +
         ", " + std::to_string(h) + "]}";
}
// The two optional pieces are pasted in as raw JSON. The extra text goes inside the Button
// component after its type, so it must begin with a comma; the object text goes between the name
// and the components, so it must end with one.
std::string button(const std::string& name, int x, int y, const std::string& extra = "",
                   const std::string& object = "") {
  return R"({"name": ")" + name + R"(", )" + object + R"("components": [)" + rect(x, y) +
         R"(, {"type": "Button")" + extra + "}]}";
}
// An Image without a Button: it can stop a tap but can never be the answer itself.
std::string blocker(const std::string& name, int x, int y) {
  return R"({"name": ")" + name + R"(", "components": [)" + rect(x, y) +
         R"(, {"type": "Image", "blocksTaps": true}]})";
}

// Order matters here, since later siblings lie on top. The pairs at the same place are told apart
// by it alone: Blocker comes after Covered and shields it, while Beneath comes before OnPanel and
// does not. TopButton and UnderTop share a place too, but there the sort order of 5 has to beat
// the later position in the scene.
std::string scene() {
  return R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [)" +
         button("TopButton", 500, 300) + R"(]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [)" +
         button("Single", 0, 0) + "," + button("Lower", 200, 0) + "," + button("Upper", 250, 0) +
         "," + button("UsableUnder", 400, 0) + "," +
         button("Locked", 400, 0, R"(, "interactable": false)") + "," + button("Shown", 600, 0) +
         "," + button("HiddenOver", 600, 0, "", R"("active": false, )") + "," +
         button("Enabled", 800, 0) + "," + button("DisabledOver", 800, 0, R"(, "enabled": false)") +
         "," + button("Covered", 1000, 0) + "," + blocker("Blocker", 1000, 0) + "," +
         blocker("Beneath", 1150, 0) + "," + button("OnPanel", 1150, 0) + "," +
         R"({"name": "Outer", "components": [)" + rect(0, 200, 200, 200) +
         R"(, {"type": "Button"}], "children": [)" + button("Inner", 50, 50) + R"(]},)" +
         button("UnderTop", 500, 300) + "," +
         R"({"name": "Corner", "components": [{"type": "UiRect", "anchorMin": [1, 1],
             "anchorMax": [1, 1], "pivot": [1, 1], "size": [100, 100]}, {"type": "Button"}]}
    ]},
    {"name": "Gone", "active": false, "components": [{"type": "Canvas", "sortOrder": 9}],
     "children": [)" +
         button("GoneButton", 700, 300) + R"(]},
    )" + button("Loose", 300, 300) +
         R"(
  ]})";
}

struct Tap {
  const char* reason;
  // The point is in canvas pixels with y growing upwards, and the canvas size goes with each case
  // because anchored boxes move with it.
  engine::Vec2 point;
  engine::Vec2 canvas;
  const char* expected;  // object path, or "none"
};
// GoogleTest finds this by argument-dependent lookup and prints the reason for a failed case
// instead of the raw bytes of the struct.
void PrintTo(const Tap& t, std::ostream* os) {
  *os << t.reason;
}

class HitTest : public ::testing::TestWithParam<Tap> {};

TEST_P(HitTest, ReachesTheTopmostShownUsableButtonOnly) {
  testing_support::TestWorld t;
  t.loadSceneText("hits", scene());
  const Tap& tap = GetParam();
  // The result is null when no button takes the tap, which the next line turns into "none".
  // Comparing paths rather than names also checks which canvas the button hangs under.
  engine::Button* b = engine::hitTestButton(t.world(), tap.point, tap.canvas);
  EXPECT_EQ(b ? b->gameObject().path() : std::string("none"), tap.expected) << tap.reason;
}

constexpr engine::Vec2 kCanvas{1280, 720};

// Lower covers x 200 to 300 and Upper 250 to 350, so x 275 is in both and 225 in Lower alone.
// Inner is placed from Outer's corner at (0, 200), so it covers x 50 to 150 and y 250 to 350:
// (100, 300) is in both and (20, 220) in Outer alone. Corner covers x 1180 to 1280 on the usual
// canvas but 1500 to 1600 on one 1600 wide, which is why x 1230 then misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        Tap{"a lone button", {50, 50}, kCanvas, "Ui/Single"},
        Tap{"the box includes its edge", {0, 0}, kCanvas, "Ui/Single"},
        Tap{"between buttons nothing is hit", {150, 50}, kCanvas, "none"},
        Tap{"the later sibling is on top where they overlap", {275, 50}, kCanvas, "Ui/Upper"},
        Tap{"outside the overlap the lower one is reached", {225, 50}, kCanvas, "Ui/Lower"},
        Tap{"an unusable button on top swallows the tap", {450, 50}, kCanvas, "none"},
        Tap{"a hidden button on top lets the tap through", {650, 50}, kCanvas, "Ui/Shown"},
        Tap{"a disabled Button on top lets the tap through", {850, 50}, kCanvas, "Ui/Enabled"},
        Tap{"a tap-blocking panel on top shields the button", {1050, 50}, kCanvas, "none"},
        Tap{"a button on a tap-blocking panel is reached", {1200, 50}, kCanvas, "Ui/OnPanel"},
        Tap{"a child button is drawn over its parent", {100, 300}, kCanvas, "Ui/Outer/Inner"},
        Tap{"the parent outside its child", {20, 220}, kCanvas, "Ui/Outer"},
        Tap{"a canvas of higher sort order is on top, though earlier in the scene",
            {550, 350},
            kCanvas,
            "Top/TopButton"},
        Tap{"a hidden canvas takes no taps", {750, 350}, kCanvas, "none"},
        Tap{"a button under no canvas is not drawn, so not tapped", {350, 350}, kCanvas, "none"},
        Tap{"a top-right anchored button", {1230, 670}, kCanvas, "Ui/Corner"},
        Tap{"a top-right anchored button follows a wider canvas",
            {1550, 670},
            {1600, 720},
            "Ui/Corner"},
        Tap{"and is no longer where it was", {1230, 670}, {1600, 720}, "none"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A gives no sort order and is expected before the two canvases at 1, though B precedes it in the
// scene. B and C tie at 1 and so keep their scene order.
TEST(DrawOrder, CanvasesBySortOrderThenSceneOrderEachDepthFirst) {
  testing_support::TestWorld t;
  t.loadSceneText("order", R"({"objects": [
    {"name": "B", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [{"name": "B1"}]},
    {"name": "A", "components": [{"type": "Canvas"}], "children": [
      {"name": "A1", "children": [{"name": "A11"}]},
      {"name": "Nested", "components": [{"type": "Canvas", "sortOrder": -5}],
       "children": [{"name": "N1"}]},
      {"name": "A2", "active": false, "children": [{"name": "A21"}]}]},
    {"name": "C", "components": [{"type": "Canvas", "sortOrder": 1}]},
    {"name": "Plain", "children": [{"name": "P1"}]}]})");
  std::string order;
  // The names are joined by single spaces in visiting order, so one string comparison catches a
  // wrong order, a missing object and one visited twice.
  engine::forEachUiObjectInDrawOrder(
      t.world(), [&](engine::GameObject& o) { order += (order.empty() ? "" : " ") + o.name(); });
  // The nested canvas is drawn inside A's tree despite its own sort order; hidden subtrees and
  // objects under no canvas are not drawn at all.
  EXPECT_EQ(order, "A A1 A11 Nested N1 B B1 C");
}

}  // namespace
