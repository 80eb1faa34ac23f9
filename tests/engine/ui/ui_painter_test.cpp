// The painter's output, read back from ImGui's draw list (an ImGui context with a font atlas
// needs no GL): where labels land, what is left out, fills, the looks of buttons, and the font
// fallback that keeps a missing font file from aborting the game.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_painter.h"
#include "support/test_world.h"

namespace {

// The limits start inside out, so the first visible vertex replaces all four. If nothing visible
// was drawn they stay at plus and minus 1e9, so check the vertex count before trusting them.
struct Bounds {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  int vertices = 0;
  float maxAlpha = 0;
};

// Each test runs in its own ImGui context, and a paint needs that context and its atlas to be
// alive. Besides the bounds it returns, paint leaves further measurements of the same draw list in
// the fields at the end, where the next paint overwrites them.
class Painting : public ::testing::Test {
 protected:
  void SetUp() override { start(engine::buildUiFontAtlas(1)); }
  void TearDown() override { stop(); }

  void start(engine::UiFontAtlas atlas) {
    // The context only borrows the atlas through a raw pointer, so the fixture keeps ownership for
    // as long as the context lives.
    atlas_ = std::move(atlas);
    ImGui::CreateContext(atlas_.atlas.get());
    ImGuiIO& io = ImGui::GetIO();
    // A null name keeps ImGui from reading or writing a settings file in the working directory.
    // The display size and time step have no platform layer to set them here, and NewFrame needs
    // both.
    io.IniFilename = nullptr;
    io.DisplaySize = {1280, 720};
    io.DeltaTime = 1.0f / 60;
  }
  void stop() {
    // The context goes first, because it still refers to the atlas that the next line releases.
    ImGui::DestroyContext();
    atlas_ = {};
  }

  // Paints the scene once and returns what the draw list holds.
  Bounds paint(const std::string& sceneJson) {
    t.loadSceneText("paint", sceneJson);
    ImGui::NewFrame();
    // The background list starts empty in each new frame, so all that is read from it below comes
    // from this one paint.
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    engine::UiPainter painter(t.log());
    painter.paint(t.world(), dl, engine::fitScreen({1280, 720}), atlas_.fonts);
    Bounds b;
    for (const ImDrawVert& v : dl.VtxBuffer) {
      float alpha = static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xff) / 255.0f;
      // ImGui smooths edges with a fringe of fully transparent vertices just outside the shape;
      // counting them would widen the bounds beyond what can be seen.
      if (alpha <= 0) continue;
      b.minX = std::min(b.minX, v.pos.x), b.maxX = std::max(b.maxX, v.pos.x);
      b.minY = std::min(b.minY, v.pos.y), b.maxY = std::max(b.maxY, v.pos.y);
      b.maxAlpha = std::max(b.maxAlpha, alpha);
      ++b.vertices;
    }
    // ClipRect holds left, top, right and bottom, so z is the right edge. Only the first draw
    // command is looked at, which suits scenes with a single image.
    clipMaxX_ = dl.CmdBuffer.Size ? dl.CmdBuffer[0].ClipRect.z : 0;
    area_ = 0;
    // Sums half the cross product of two sides for each index triple; the absolute value makes the
    // winding irrelevant. Triangles that overlap count twice, clipping is ignored, and the
    // transparent fringe is included, so the tests that use the sum allow some tolerance.
    for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
      ImVec2 a = dl.VtxBuffer[dl.IdxBuffer[i]].pos, b2 = dl.VtxBuffer[dl.IdxBuffer[i + 1]].pos,
             c = dl.VtxBuffer[dl.IdxBuffer[i + 2]].pos;
      area_ += std::fabs((b2.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b2.y - a.y)) / 2;
    }
    hidesScreen_ = engine::hidesWholeScreen(dl, {1280, 720});
    ImGui::EndFrame();
    return b;
  }

  testing_support::TestWorld t;
  engine::UiFontAtlas atlas_;
  // These three describe the latest paint only.
  float clipMaxX_ = 0;
  float area_ = 0;
  bool hidesScreen_ = false;
};

// The children are pasted between the brackets as they are, so several objects need commas between
// them.
std::string canvas(const std::string& children) {
  return R"({"objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [)" +
         children + "]}]}";
}
// A 400 x 100 box whose bottom-left corner is at (100, 300) in reference pixels, that is from
// x 100 to 500 and y 320 to 420 in window pixels (y down).
const char* kBox =
    R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "offset": [100, 300], "size": [400, 100]})";

// The extra text follows the closing quote of the alignment, so it must begin with a comma.
std::string label(const std::string& align, const std::string& extra = "") {
  return canvas(R"({"name": "L", "components": [)" + std::string(kBox) +
                R"(, {"type": "Text", "text": "Park here", "fontSize": 40, "align": ")" + align +
                "\"" + extra + "}]}");
}

// The box spans x 100 to 500 and y 320 to 420, so its centre is (300, 370). The few pixels of
// tolerance leave room for the blank margins of the glyphs. Checking that left-aligned text ends
// before 400 matters because text as wide as the box would pass all three alignments alike.
TEST_F(Painting, LabelsAreAlignedInTheirBoxAndCentredVertically) {
  Bounds left = paint(label("left"));
  Bounds centre = paint(label("center"));
  Bounds right = paint(label("right"));
  ASSERT_GT(left.vertices, 0);
  EXPECT_NEAR(left.minX, 100, 4);
  EXPECT_NEAR(right.maxX, 500, 4);
  EXPECT_NEAR((centre.minX + centre.maxX) / 2, 300, 4);
  EXPECT_LT(left.maxX, 400) << "the text is far narrower than its box";
  EXPECT_NEAR((centre.minY + centre.maxY) / 2, 370, 8);
  EXPECT_GT(centre.maxY - centre.minY, 20) << "40-pixel text is drawn about that tall";
}

TEST_F(Painting, LongTextWrapsToTheBoxWidth) {
  Bounds b = paint(canvas(R"({"name": "L", "components": [)" + std::string(kBox) +
                          R"(, {"type": "Text", "fontSize": 30, "align": "left", "text":
                          "Drive into the bay between the four corners before the time runs out"}]})"));
  EXPECT_LE(b.maxX, 500 + 2);
  // The font size is 30, so a height above 60 cannot come from a single line.
  EXPECT_GT(b.maxY - b.minY, 60) << "several lines";
}

// Each object has its own reason to stay invisible: inactive, filled to 0, without text, a
// disabled component, under an inactive canvas, or under no canvas at all. One count of visible
// vertices covers them together, so a failure does not say which one was drawn.
TEST_F(Painting, HiddenObjectsHiddenCanvasesAndEmptyFillsDrawNothing) {
  Bounds b = paint(R"({"objects": [
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Off", "active": false, "components": [)" +
                   std::string(kBox) +
                   R"(, {"type": "Image"}]},
      {"name": "Empty", "components": [)" +
                   std::string(kBox) +
                   R"(, {"type": "Image", "fillMethod": "radial", "fillAmount": 0}]},
      {"name": "NoText", "components": [)" +
                   std::string(kBox) +
                   R"(, {"type": "Text", "text": ""}]},
      {"name": "Disabled", "components": [)" +
                   std::string(kBox) +
                   R"(, {"type": "Image", "enabled": false}]}]},
    {"name": "Gone", "active": false, "components": [{"type": "Canvas"}], "children": [
      {"name": "I", "components": [)" +
                   std::string(kBox) +
                   R"(, {"type": "Image"}]}]},
    {"name": "Loose", "components": [)" +
                   std::string(kBox) + R"(, {"type": "Image"}]}]})");
  EXPECT_EQ(b.vertices, 0);
}

TEST_F(Painting, ARotatedImageTurnsAboutItsBoxsCentre) {
  // The 400 x 100 box (centred on 300, 370 in window pixels) turned a quarter stands 100 x 400.
  Bounds turned = paint(canvas(R"({"name": "I", "components": [)" + std::string(kBox) +
                               R"(, {"type": "Image", "rotation": 90}]})"));
  // The half sizes of 200 and 50 swap about the centre (300, 370): x runs from 300 - 50 to 300 +
  // 50, and y from 370 - 200 to 370 + 200.
  EXPECT_NEAR(turned.minX, 250, 1);
  EXPECT_NEAR(turned.maxX, 350, 1);
  EXPECT_NEAR(turned.minY, 170, 1);
  EXPECT_NEAR(turned.maxY, 570, 1);
  // At 30 degrees the half height is 200 * sin 30 + 50 * cos 30, about 143, so the lowest corner
  // is near y 513, well past the 470 asked for below. The middle in x stays at 300.
  Bounds slanted = paint(canvas(R"({"name": "I", "components": [)" + std::string(kBox) +
                                R"(, {"type": "Image", "rotation": 30}]})"));
  // Clockwise on screen: the box's right end goes down (y grows downwards).
  EXPECT_GT(slanted.maxY, 370 + 100);
  EXPECT_NEAR((slanted.minX + slanted.maxX) / 2, 300, 1);
}

// Each case but the last two changes one property of the same full-screen panel, so a failure
// points at the property that was misjudged. A wrong "hides" would matter more than a missed one,
// since whatever shows past the panel would be taken as covered.
TEST_F(Painting, OnlyAnOpaquePlainRectangleOverTheWholeScreenHidesIt) {
  const char* kWhole = R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1]})";
  struct Case {
    const char* what;
    std::string rect, image;
    bool hides;
  };
  // In the case that is a pixel short, the anchors stretch the box over the canvas and the size of
  // -1 takes one pixel off its width. The pivot at x 0 keeps the left edge in place, so the whole
  // pixel is missing on the right.
  const Case cases[] = {
      {"an opaque panel over the screen", kWhole, R"("color": "#0E1830")", true},
      {"the same, a little see-through", kWhole, R"("color": "#0E1830F0")", false},
      {"the same, with rounded corners", kWhole, R"("color": "#0E1830", "cornerRadius": 8)",
       false},
      {"the same, turned a degree", kWhole, R"("color": "#0E1830", "rotation": 1)", false},
      {"the same, as a circle", kWhole, R"("color": "#0E1830", "shape": "circle")", false},
      {"the same, half filled", kWhole,
       R"("color": "#0E1830", "fillMethod": "horizontal", "fillAmount": 0.5)", false},
      {"an opaque panel a pixel short of the right edge",
       R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-1, 0],
           "pivot": [0, 0.5]})",
       R"("color": "#0E1830")", false},
      {"an opaque box", kBox, R"("color": "#0E1830")", false},
  };
  for (const Case& c : cases) {
    // The image text follows a comma inside the Image component, so each case must supply at least
    // one property there.
    paint(canvas(R"({"name": "P", "components": [)" + c.rect + R"(, {"type": "Image", )" +
                 c.image + "}]}"));
    EXPECT_EQ(hidesScreen_, c.hides) << c.what;
  }
  // Under a label and a button the panel still hides the screen; on a hidden canvas it does not.
  paint(canvas(R"({"name": "P", "components": [)" + std::string(kWhole) +
               R"(, {"type": "Image", "color": "#0E1830"}]},
               {"name": "L", "components": [)" +
               std::string(kBox) + R"(, {"type": "Text", "text": "Loading"}]})"));
  EXPECT_TRUE(hidesScreen_) << "a panel with a label over it";
  paint(R"({"objects": [{"name": "Ui", "active": false, "components": [{"type": "Canvas"}],
      "children": [{"name": "P", "components": [)" +
        std::string(kWhole) + R"(, {"type": "Image", "color": "#0E1830"}]}]}]})");
  EXPECT_FALSE(hidesScreen_) << "a panel on a hidden canvas";
}

TEST_F(Painting, RadialFillCoversItsShareOfTheCircle) {
  auto circle = [](float amount) {
    return canvas(R"({"name": "R", "components": [{"type": "UiRect", "size": [200, 200]},
      {"type": "Image", "shape": "circle", "fillMethod": "radial", "fillAmount": )" +
                  std::to_string(amount) + "}]}");
  };
  // The circle has radius 100, so its full area is about 31416 square pixels and a quarter is
  // about 7854. The tolerance of 0.03 allows for the straight segments that stand in for the curve
  // and for the smoothed edge.
  const float full = 3.14159265f * 100 * 100;
  paint(circle(0.25f));
  EXPECT_NEAR(area_ / full, 0.25, 0.03);
  paint(circle(0.75f));
  EXPECT_NEAR(area_ / full, 0.75, 0.03);
  // The area alone cannot tell which quarter was drawn. The circle is centred on the 1280 x 720
  // screen at (640, 360), so the top-right quarter has no x below 640 and no y above 360, give or
  // take the edge.
  Bounds quarter = paint(circle(0.25f));
  // Clockwise from the top: the first quarter is the top-right one.
  EXPECT_GE(quarter.minX, 640 - 2);
  EXPECT_LE(quarter.maxY, 360 + 2);
}

TEST_F(Painting, HorizontalFillClipsFromTheLeft) {
  paint(canvas(R"({"name": "H", "components": [)" + std::string(kBox) +
               R"(, {"type": "Image", "fillMethod": "horizontal", "fillAmount": 0.25}]})"));
  // Clipping leaves the vertices where they are, so the bounds would still show the whole box. The
  // clip rectangle tells the fill instead: a quarter of 400 pixels from x 100 ends at 200.
  EXPECT_NEAR(clipMaxX_, 100 + 400 * 0.25f, 0.5f);
}

// The highest alpha is taken over all that was drawn, the label in the child object included, so
// one part left at full strength would break the second check.
TEST_F(Painting, AnUnusableButtonFadesItsWholeSubtree) {
  auto buttonWithLabel = [](bool usable) {
    return canvas(
        R"({"name": "B", "components": [)" + std::string(kBox) +
        R"(, {"type": "Button", "interactable": )" + (usable ? "true" : "false") +
        R"(}], "children": [{"name": "L", "components": [{"type": "Text", "text": "NEXT"}]}]})");
  };
  EXPECT_FLOAT_EQ(paint(buttonWithLabel(true)).maxAlpha, 1.0f);
  EXPECT_LT(paint(buttonWithLabel(false)).maxAlpha, 0.7f);
}

TEST_F(Painting, ThePressedLookLastsAFewDrawnFrames) {
  // The scene is loaded once and painted by hand, because the fixture's paint loads it anew on
  // each call and the button pressed here has to last through several frames.
  t.loadSceneText("press", canvas(R"({"name": "B", "components": [)" + std::string(kBox) +
                                  R"(, {"type": "Image"}, {"type": "Button"}]})"));
  auto& b = t.object("Ui/B").component<engine::Button>();
  ASSERT_TRUE(b.press());
  const int frames = b.pressedFrames;
  ASSERT_GT(frames, 0);
  engine::UiPainter painter(t.log());
  // Two frames more than the count show that it stops at 0 and does not run on below it.
  for (int i = 0; i < frames + 2; ++i) {
    ImGui::NewFrame();
    painter.paint(t.world(), *ImGui::GetBackgroundDrawList(), engine::fitScreen({1280, 720}),
                  atlas_.fonts);
    ImGui::EndFrame();
  }
  EXPECT_EQ(b.pressedFrames, 0);
}

// A scene file cannot name an unknown shape (the loader refuses it); code that sets one still
// gets a rectangle and one warning.
TEST_F(Painting, AnUnknownShapeSetByCodeIsDrawnAsARectangleWithOneWarning) {
  // The sink is in place before anything is painted, so it sees the warning from the very first
  // frame.
  engine::CaptureSink log(t.log());
  std::string json =
      canvas(R"({"name": "S", "components": [)" + std::string(kBox) + R"(, {"type": "Image"}]})");
  t.loadSceneText("shape", json);
  t.object("Ui/S").component<engine::Image>().shape = "hexagon";
  // One painter draws all three frames, so a count of 1 at the end means the warning is not
  // repeated with every frame.
  engine::UiPainter painter(t.log());
  for (int i = 0; i < 3; ++i) {
    ImGui::NewFrame();
    painter.paint(t.world(), *ImGui::GetBackgroundDrawList(), engine::fitScreen({1280, 720}),
                  atlas_.fonts);
    // ImGui draws a filled rectangle with square corners as four vertices without a smoothing
    // fringe, so any other count means another shape was drawn.
    EXPECT_EQ(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 4) << "one plain quad";
    ImGui::EndFrame();
  }
  EXPECT_EQ(log.count("Image on 'Ui/S': no shape named 'hexagon'; drawn as a rectangle"), 1);
}

TEST_F(Painting, AMissingFontFileFallsBackToTheBuiltInFontInsteadOfAborting) {
  // SetUp has already started a context with the normal atlas; it is taken down here so that the
  // fallback atlas can get a context of its own.
  stop();
  const char* before = getenv("FOURCORNERS_FONT_DIR");
  // The text is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  std::string saved = before ? before : "";
  setenv("FOURCORNERS_FONT_DIR", "/nonexistent/fonts", 1);
  engine::UiFontAtlas atlas = engine::buildUiFontAtlas(1);
  // The variable is put back before the checks, so a failing one cannot leave the false directory
  // to later tests in the same process. A variable that was not set is removed rather than set to
  // an empty text.
  if (before)
    setenv("FOURCORNERS_FONT_DIR", saved.c_str(), 1);
  else
    unsetenv("FOURCORNERS_FONT_DIR");
  // The fallback is reported through the returned atlas, by this flag and one warning naming the
  // file, so the caller decides what to do with the message.
  EXPECT_FALSE(atlas.fonts.fromFiles);
  ASSERT_EQ(atlas.warnings.size(), 1u);
  EXPECT_NE(atlas.warnings[0].find("/nonexistent/fonts/DejaVuSans.ttf is missing"),
            std::string::npos)
      << atlas.warnings[0];
  // Painting a label proves that the fallback font can really be used, and the new context is the
  // one TearDown then destroys.
  start(std::move(atlas));
  EXPECT_GT(paint(label("center")).vertices, 0) << "labels still show";
}

TEST(UiFonts, ASizeIsDrawnFromTheSmallestBakedSizeThatIsLargeEnough) {
  engine::UiFontAtlas atlas = engine::buildUiFontAtlas(1);
  ASSERT_TRUE(atlas.fonts.fromFiles) << "fonts-dejavu-core is installed by scripts/setup.sh";
  const auto& sizes = atlas.fonts.regular;
  ASSERT_GE(sizes.size(), 2u);
  // The sizes are expected in rising order. Just below the first baked size the first font serves;
  // just above it the second takes over, so glyphs are scaled down rather than up. Beyond the
  // largest there is nothing better, so the last one is used.
  EXPECT_EQ(atlas.fonts.pick(sizes[0].pixels - 1, false), sizes[0].font);
  EXPECT_EQ(atlas.fonts.pick(sizes[0].pixels + 1, false), sizes[1].font);
  EXPECT_EQ(atlas.fonts.pick(10000, false), sizes.back().font);
  EXPECT_NE(atlas.fonts.pick(20, true), atlas.fonts.pick(20, false)) << "bold is its own face";
}

}  // namespace
