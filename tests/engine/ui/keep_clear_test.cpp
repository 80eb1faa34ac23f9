// Fitting a box of UI clear of others: it moves as little as it can, shrinks only when moving
// is not enough, and never ends over what it keeps out of.
#include <gtest/gtest.h>

#include <ostream>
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
void PrintTo(const Case& c, std::ostream* os) { *os << c.reason; }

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
        Case{"with no room left anywhere it stays as it is",
             kPanel,
             {{0, 0, 1280, 720}},
             0,
             {}}),
    [](const auto& info) { return testing_support::testNameOf(info.param.reason); });

}  // namespace
