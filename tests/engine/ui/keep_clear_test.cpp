// Fitting a box of UI clear of others: it moves as little as it can, shrinks only when moving
// is not enough, and never ends over what it keeps out of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "engine/ui/keep_clear.h"
#include "support/test_world.h"

namespace {

using engine::ClearFit;
using engine::UiBox;

const UiBox kCanvas{0, 0, 1280, 720};

struct Case {
  const char* reason;
  UiBox box;
  std::vector<UiBox> keepOut;
  float gap;
  ClearFit want;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.reason;
}

class FitClear : public ::testing::TestWithParam<Case> {};

TEST_P(FitClear, MovesLeastAndShrinksOnlyWhenItMust) {
  const Case& c = GetParam();
  const ClearFit fit = engine::fitClear(c.box, c.keepOut, kCanvas, c.gap);
  EXPECT_NEAR(fit.shift.x, c.want.shift.x, 0.01f);
  EXPECT_NEAR(fit.shift.y, c.want.shift.y, 0.01f);
  EXPECT_NEAR(fit.scale, c.want.scale, 1e-4f);
  // Wherever it lands, it is inside the canvas and over nothing it keeps out of.
  const float w = c.box.w * fit.scale, h = c.box.h * fit.scale;
  const UiBox placed{c.box.x + c.box.w / 2 + fit.shift.x - w / 2,
                     c.box.y + c.box.h / 2 + fit.shift.y - h / 2, w, h};
  EXPECT_GE(placed.x, -0.01f);
  EXPECT_LE(placed.x + placed.w, kCanvas.w + 0.01f);
  for (const UiBox& k : c.keepOut) {
    const UiBox grown{k.x - c.gap + 0.01f, k.y - c.gap + 0.01f, k.w + 2 * c.gap - 0.02f,
                      k.h + 2 * c.gap - 0.02f};
    if (k.w > 0 && k.w < kCanvas.w) {
      EXPECT_FALSE(engine::overlaps(placed, grown));
    }
  }
}

// A 560 x 400 panel in the middle of a 1280 x 720 canvas.
const UiBox kPanel{360, 160, 560, 400};

INSTANTIATE_TEST_SUITE_P(
    Cases, FitClear,
    ::testing::Values(
        Case{"a box already clear stays", kPanel, {{0, 0, 320, 50}}, 16, {}},
        Case{"touching edges are not an overlap", kPanel, {{920, 160, 100, 100}}, 0, {}},
        Case{"a corner ad over its right edge moves it left just enough",
             kPanel,
             {{880, 0, 400, 333}},
             0,
             {{-40, 0}, 1}},
        Case{"the gap is kept as well", kPanel, {{880, 0, 400, 333}}, 10, {{-50, 0}, 1}},
        Case{"an ad on each side squeezes it down to the room between",
             kPanel,
             {{0, 0, 420, 720}, {860, 0, 420, 720}},
             0,
             {{0, 0}, 440.0f / 560.0f}},
        Case{"keeping its size beats a shorter move that would shrink it",
             kPanel,
             {{0, 0, 380, 720}, {860, 0, 420, 200}},
             0,
             {{20, 40}, 1}},
        Case{"with no room left anywhere it stays as it is", kPanel, {{0, 0, 1280, 720}}, 0, {}}),
    [](const auto& info) { return testing_support::testNameOf(info.param.reason); });

// A fitter answers as fitClear does, bit for bit, while a marker wanders over a HUD whose boxes
// come, go and move under it: over the place the last fit chose, and into rooms exactly or
// nearly the marker's size, where only a fresh search knows the answer.
TEST(ClearFitter, AnswersAsAFreshFitDoesWhileTheBoxAndTheHudMove) {
  std::mt19937 random(7);
  const auto between = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const float gap = 6, size = 54;
  // The HUD's top strip, and the pieces that come and go below it.
  const std::vector<UiBox> strip{{525, 642, 230, 66}, {440, 602, 400, 30}, {850, 596, 42, 42},
                                 {16, 594, 156, 60},  {1104, 582, 72, 72}, {1192, 582, 72, 72},
                                 {1016, 582, 72, 72}};
  std::vector<UiBox> hud = strip;
  engine::ClearFitter fitter;
  UiBox box{600, 540, size, size};
  int moved = 0;
  for (int frame = 0; frame < 6000; ++frame) {
    if (frame % 97 == 0) {
      hud = strip;
      switch ((frame / 97) % 5) {
        case 0:  // a message bar
          hud.push_back({340, 516, 600, 34});
          break;
        case 1:  // two pieces leaving a room exactly the marker's size (with the gaps) between
          hud.push_back({300, 400, 200, 60});
          hud.push_back({500 + size + 2 * gap, 400, 200, 60});
          break;
        case 2:  // the same, a hair narrower than the marker
          hud.push_back({300, 400, 200, 60});
          hud.push_back({500 + size * (1 - 5e-5f) + 2 * gap, 400, 200, 60});
          break;
        case 3: {  // a piece over where the marker was last put
          const ClearFit last = engine::fitClear(box, hud, kCanvas, gap);
          hud.push_back({box.x + last.shift.x, box.y + last.shift.y, size, size});
          break;
        }
        default:  // a few anywhere
          for (int i = 0; i < 3; ++i)
            hud.push_back({between(0, 1200), between(0, 650), between(20, 300), between(20, 90)});
      }
    }
    // Mostly small steps, now and then a jump, at times the same place twice.
    if (frame % 13 == 0) {
      box.x = between(0, 1280 - size);
      box.y = between(300, 720 - size);
    } else if (frame % 7 != 0) {
      box.x = std::clamp(box.x + between(-6, 6), 0.0f, 1280 - size);
      box.y = std::clamp(box.y + between(-6, 6), 0.0f, 720 - size);
    }
    const ClearFit want = engine::fitClear(box, hud, kCanvas, gap);
    const ClearFit got = fitter.fit(box, hud, kCanvas, gap);
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << "frame " << frame << ": shift " << got.shift.x << ", " << got.shift.y << " scale "
        << got.scale << " against " << want.shift.x << ", " << want.shift.y << " scale "
        << want.scale;
    if (want.shift.x != 0 || want.shift.y != 0) ++moved;
  }
  EXPECT_GT(moved, 1000) << "the walk should spend much of its time over the HUD";
}

// Rooms a hair narrower than the box tie with full-size ones within the search's tolerance, so a
// chain of them can win where a full-size fit was known: the fitter must not take the short cut
// there. Rows of pieces with slots between them of the box's width less up to 3e-4 of it.
TEST(ClearFitter, AnswersAsAFreshFitDoesAmongSlotsNearlyTheBoxsWidth) {
  std::mt19937 random(11);
  const auto between = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const float gap = 6, size = 54;
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<UiBox> hud;
    for (int row = 0; row < 2; ++row) {
      float x = between(0, 300);
      const float y = between(200, 450), h = between(30, 120);
      for (int i = 0; i < 3 && x < 1200; ++i) {
        const float w = between(20, 120);
        hud.push_back({x, y, w, h});
        const int narrower = std::uniform_int_distribution<int>(0, 30)(random);
        x += w + 2 * gap + size * (1 - static_cast<float>(narrower) * 1e-5f);
      }
    }
    engine::ClearFitter fitter;
    UiBox box{between(0, 1280 - size), between(150, 550), size, size};
    for (int step = 0; step < 4; ++step) {
      const ClearFit want = engine::fitClear(box, hud, kCanvas, gap);
      const ClearFit got = fitter.fit(box, hud, kCanvas, gap);
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "trial " << trial << " step " << step << ": scale " << got.scale << " against "
          << want.scale;
      box.x = std::clamp(box.x + between(-30, 30), 0.0f, 1280 - size);
      box.y = std::clamp(box.y + between(-30, 30), 0.0f, 720 - size);
    }
  }
}

}  // namespace
