// The render quality tiers and the frame-time governor that picks among them, fed made-up
// frame times (no GL, no clock).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_quality.h"

namespace {

using engine::QualityChoice;
using engine::QualityGovernor;
using engine::RenderQuality;

// About 16.7 ms, the time one frame may take at 60 frames a second.
constexpr double kBudget = 1.0 / 60;

// Feeds `frames` frames whose time depends on the level the governor is at; returns the level
// after each frame.
std::vector<int> drive(QualityGovernor& g, int frames, const std::function<double(int)>& cost) {
  std::vector<int> levels;
  for (int i = 0; i < frames; ++i) {
    // The cost is taken at the level before the frame is reported, and the level is recorded after
    // it. A change brought about by frame i therefore shows at index i, while its new cost first
    // applies to frame i + 1.
    g.frameTook(cost(g.level()));
    levels.push_back(g.level());
  }
  return levels;
}

TEST(QualityChoices, AreReadByTheirExactNames) {
  struct Case {
    const char* text;
    // nullopt marks text that must be refused: matching is case-sensitive and trims nothing, so
    // "Full" and "light " both fail.
    std::optional<QualityChoice> want;
  } cases[] = {{"auto", QualityChoice::Auto},
               {"light", QualityChoice::Light},
               {"medium", QualityChoice::Medium},
               {"full", QualityChoice::Full},
               {"Full", std::nullopt},
               {"", std::nullopt},
               {"high", std::nullopt},
               {"light ", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(engine::parseQualityChoice(c.text), c.want) << c.text;
  // Each listed name must survive the round trip through its enum value, so a choice added to the
  // names must also be known to the parser and to qualityChoiceName.
  for (const std::string& name : engine::qualityChoiceNames())
    EXPECT_EQ(engine::qualityChoiceName(*engine::parseQualityChoice(name)), name);
}

TEST(QualityTiers, MediumLiesBetweenLightAndFull) {
  const RenderQuality light = RenderQuality::light(), medium = RenderQuality::medium(),
                      full = RenderQuality::full();
  EXPECT_LT(light.renderScale, medium.renderScale);
  EXPECT_LE(medium.renderScale, full.renderScale);
  EXPECT_LT(light.shadowMapSize, medium.shadowMapSize);
  // The filters are compared by their enum order, so ShadowFilter has to stay sorted from hard to
  // softer.
  EXPECT_GT(medium.shadows, light.shadows) << "medium's shadow edges are the softer";
  EXPECT_GT(light.shadows, engine::ShadowFilter::Hard) << "no tier shows stair-stepped shadows";
  EXPECT_TRUE(medium.antiAliasing && !light.antiAliasing)
      << "medium smooths the edges it draws without multisampling; light cannot afford it";
  EXPECT_LT(medium.multisamples, full.multisamples);
}

TEST(QualityTiers, NoneFiltersAnisotropicallyOnASoftwareRasteriser) {
  for (QualityChoice tier : {QualityChoice::Light, QualityChoice::Medium, QualityChoice::Full})
    EXPECT_FALSE(engine::qualityOfTier(tier).forDriver(true).anisotropy)
        << engine::qualityChoiceName(tier);
  EXPECT_TRUE(RenderQuality::full().forDriver(false).anisotropy);
  // The tiers above are adjusted by calling forDriver directly; this checks that the governor
  // applies the same limit to the levels it climbs to by itself.
  QualityGovernor software(60, true);
  drive(software, 2000, [](int) { return 0.001; });  // room everywhere: climbs to the top
  EXPECT_EQ(software.level(), software.levels() - 1);
  EXPECT_STREQ(software.tierName(), "full");
  EXPECT_FALSE(software.quality().anisotropy);
}

TEST(QualityTiers, DriversAreToldApartByName) {
  // These strings carry versions and other details around the rasteriser's name, so comparing
  // whole strings would not do.
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "SwiftShader Device"})
    EXPECT_TRUE(engine::isSoftwareRasteriser(name)) << name;
  EXPECT_FALSE(engine::isSoftwareRasteriser("AMD Radeon RX 6600 (radeonsi, navi23)"));
}

TEST(Governor, StartsLightOnASoftwareRasteriserAndAtTheTopOnAGpu) {
  QualityGovernor software(60, true), gpu(60, false);
  EXPECT_EQ(software.quality(), RenderQuality::light());
  EXPECT_EQ(gpu.quality(), RenderQuality::full());
  EXPECT_DOUBLE_EQ(software.budgetSeconds(), kBudget);
  EXPECT_DOUBLE_EQ(QualityGovernor(144, true).budgetSeconds(), 1.0 / 144);
  // A rate of 0 cannot be divided into a budget, so it falls back to 1/60 s instead of giving an
  // infinite one.
  EXPECT_DOUBLE_EQ(QualityGovernor(0, true).budgetSeconds(), kBudget) << "unknown rate: 60 Hz";
}

TEST(Governor, LongFramesStepDownAWindowAtATimeToTheBottomAndStayThere) {
  QualityGovernor g(60, false);
  const int top = g.level();
  // 50 ms is three times the budget. A new governor on a GPU is at its top level, so exactly one
  // window brings it down by one.
  std::vector<int> levels = drive(g, QualityGovernor::kWindow, [](int) { return 0.05; });
  EXPECT_EQ(levels.back(), top - 1) << "one full window of long frames is one step";
  drive(g, 5000, [](int) { return 0.05; });
  EXPECT_EQ(g.level(), 0);
  EXPECT_FALSE(g.frameTook(0.05)) << "nothing below the bottom";
}

TEST(Governor, RoomMustLastSeveralWindowsBeforeItStepsUp) {
  QualityGovernor g(60, true);
  const int start = g.level();
  // Stepping up takes kRoomWindows windows in a row with room, against a single window for
  // stepping down. One frame short of that must leave the level alone, and the next must raise it.
  const int needed = QualityGovernor::kWindow * QualityGovernor::kRoomWindows;
  drive(g, needed - 1, [](int) { return 0.004; });
  EXPECT_EQ(g.level(), start);
  g.frameTook(0.004);
  EXPECT_EQ(g.level(), start + 1);
  // Frames near the budget are neither slow nor room: it stays.
  drive(g, 3000, [](int) { return kBudget * 0.95; });
  EXPECT_EQ(g.level(), start + 1);
}

TEST(Governor, OneSlowFrameInAWindowDoesNotStepDown) {
  QualityGovernor g(60, true);
  const int start = g.level();
  // One frame in ten takes 200 ms and the rest 15 ms, a mean of 33.5 ms, twice the budget. Judging
  // a window by its mean would step down here, so a few outliers must not decide it.
  for (int i = 0; i < 600; ++i) g.frameTook(i % 10 == 0 ? 0.2 : kBudget * 0.9);
  EXPECT_EQ(g.level(), start);
}

TEST(Governor, FramesRightAfterAChangeAreNotJudged) {
  QualityGovernor g(60, false);
  // This first window of long frames causes the step down whose aftermath is tested.
  drive(g, QualityGovernor::kWindow, [](int) { return 0.05; });
  const int after = g.level();
  // A hitch while the new framebuffer and shader are made, then frames that fit.
  for (int i = 0; i < QualityGovernor::kSettleFrames; ++i) g.frameTook(0.5);
  drive(g, QualityGovernor::kWindow * 2, [](int) { return kBudget * 0.9; });
  EXPECT_EQ(g.level(), after);
}

TEST(Governor, SettlesBelowALevelItCannotHoldInsteadOfFlickering) {
  // Level `edge` misses the budget; the one below has room to spare.
  QualityGovernor g(60, true);
  const int edge = g.level() + 1;
  // At 25 ms the edge misses the 16.7 ms budget, while 8 ms below it leaves room. Each level thus
  // argues for the other, and without a growing wait the governor would swing between them for
  // good.
  auto cost = [edge](int level) { return level >= edge ? 0.025 : 0.008; };
  std::vector<int> levels = drive(g, 60 * 60 * 10, cost);  // ten minutes at 60 fps
  std::vector<int> triesAt;  // frame indices at which it went up to `edge`
  // Only a rise from the level just below counts as a try; the frames spent at the edge afterwards
  // and the fall back do not.
  for (size_t i = 1; i < levels.size(); ++i)
    if (levels[i] == edge && levels[i - 1] == edge - 1) triesAt.push_back(static_cast<int>(i));
  // Comparing two waits takes three tries, so with fewer the loop below would check nothing.
  ASSERT_GE(triesAt.size(), 3u);
  // Tries at frames 100, 400 and 1000, for instance, have waits of 300 and 600 and pass; a shorter
  // second wait would fail.
  for (size_t i = 2; i < triesAt.size(); ++i)
    EXPECT_GE(triesAt[i] - triesAt[i - 1], triesAt[i - 1] - triesAt[i - 2])
        << "each failed try waits at least as long as the one before";
  EXPECT_LE(triesAt.size(), 12u) << "ten minutes, a handful of tries";
  int above = 0;
  for (int l : levels) above += l > edge ? 1 : 0;
  EXPECT_EQ(above, 0);
  int atEdge = 0;
  for (int l : levels) atEdge += l == edge ? 1 : 0;
  // Of the 36000 frames, fewer than 1800, or 5%, may be spent at the level that misses the budget.
  EXPECT_LT(atEdge, static_cast<int>(levels.size()) / 20) << "it spends its time below the edge";
}

}  // namespace
