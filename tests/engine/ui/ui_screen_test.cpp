// The canvas's fit to the window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui_screen.h"

namespace {

using engine::Vec2;

TEST(UiScreen, TheReferenceResolutionMapsOneToOneAndOthersScaleByTheMeanRatio) {
  engine::UiScreen same = engine::fitScreen({1280, 720});
  EXPECT_FLOAT_EQ(same.scale, 1);
  EXPECT_EQ(same.canvasSize, (Vec2{1280, 720}));

  engine::UiScreen doubled = engine::fitScreen({2560, 1440});
  EXPECT_FLOAT_EQ(doubled.scale, 2);
  EXPECT_EQ(doubled.canvasSize, (Vec2{1280, 720}));

  // A phone twice as wide as it is tall: the canvas grows wider and a little shorter, so
  // anchored panels spread out rather than being squashed.
  engine::UiScreen wide = engine::fitScreen({2400, 1080});
  EXPECT_NEAR(wide.scale, std::sqrt(2400.0 / 1280 * 1080.0 / 720), 1e-5);
  EXPECT_GT(wide.canvasSize.x, 1280);
  EXPECT_LT(wide.canvasSize.y, 720);
  EXPECT_NEAR(wide.canvasSize.x * wide.scale, 2400, 1e-3);
}

TEST(UiScreen, PixelsAreYDownFromTheTopLeftAndReferencePixelsYUpFromTheBottomLeft) {
  engine::UiScreen s = engine::fitScreen({2560, 1440});
  EXPECT_EQ(s.toReference({0, 0}), (Vec2{0, 720}));
  EXPECT_EQ(s.toReference({2560, 1440}), (Vec2{1280, 0}));
  Vec2 back = s.toPixels(s.toReference({321, 987}));
  EXPECT_NEAR(back.x, 321, 1e-3);
  EXPECT_NEAR(back.y, 987, 1e-3);
}

TEST(UiScreen, ADegenerateWindowStillGivesAFiniteScale) {
  engine::UiScreen s = engine::fitScreen({0, 0});
  EXPECT_GT(s.scale, 0);
  EXPECT_TRUE(std::isfinite(s.canvasSize.x) && std::isfinite(s.canvasSize.y));
}

}  // namespace
