// The console's ad commands and queries: their formats, the slot names and their errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "engine/ads/ads_console.h"
#include "engine/ads/offline_ads.h"
#include "engine/automation/console.h"
#include "engine/register.h"
#include "support/test_world.h"
#include "test_ids.h"

using engine::AdCorner;
using engine::AdPlace;
using engine::AdSize;
using testing::HasSubstr;

namespace {

using ads_test::kApp;
using ads_test::kUnit;

// The members are initialised in this order, and console takes references to the world and both
// streams, so it must come after them. The dynamic_cast is to a reference, so it throws
// std::bad_cast if the world's ad platform is not an OfflineAds.
struct AdsConsole : testing::Test {
  testing_support::TestWorld t;
  std::ostringstream out, err;
  engine::Console console{t.world(), out, err};
  engine::OfflineAds& ads = dynamic_cast<engine::OfflineAds&>(engine::adPlatform(t.world()));

  // The ad commands must be registered before the first execute. The display network is
  // initialized here for every test, which is why the first ad-calls query below already reports
  // "initialize display".
  AdsConsole() {
    engine::addEngineConsoleCommands(console);
    t.loadSceneText("empty", R"({"objects": []})");
    console.setFirstScene("empty");
    console.execute("network on");
    console.execute("frames 1");
    ads.display().initialize(kApp);
  }
  // This only asks for the ad. A test must let time pass before the banner can be on screen.
  std::shared_ptr<engine::BannerView> banner(AdSize size, AdCorner corner) {
    auto v = ads.display().createBannerView(kUnit, size, corner);
    v->loadAd({});
    return v;
  }
  // Clearing the stream first keeps output of earlier commands out of the answer. For "ads" the
  // console prints "ads = none" and a newline, 11 characters: the value starts at 3 + 3 = 6 and is
  // 11 - 3 - 4 = 4 long.
  std::string query(const std::string& q) {
    out.str("");
    console.execute("print " + q);
    std::string s = out.str();
    return s.substr(q.size() + 3, s.size() - q.size() - 4);  // after "Q = ", before "\n"
  }
};

TEST_F(AdsConsole, ListsTheSlotsOnScreenInSlotOrderAndTheCallsSinceTheLastLook) {
  EXPECT_EQ(query("ads"), "none");
  EXPECT_EQ(query("ad-calls"), "initialize display");
  // Reading ad-calls consumes what it reports, so asking again at once gives "none".
  EXPECT_EQ(query("ad-calls"), "none");
  auto right = banner(AdSize::MediumRectangle, AdCorner::BottomRight);
  auto topLeft = banner(AdSize::Banner, AdCorner::TopLeft);
  // A view can be made at a size and corner that is no slot of the game. Its calls are still
  // recorded by name, but the ads query leaves it out even when its ad has arrived.
  auto odd = banner(AdSize::MediumRectangle, AdCorner::TopRight);
  right->hide();
  console.execute("seconds 0.5");
  EXPECT_EQ(query("ads"), "top-left-banner");
  right->show();
  EXPECT_EQ(query("ads"), "top-left-banner, right-rectangle") << "slot order, not creation order";
  EXPECT_EQ(query("ad-calls"),
            "create right-rectangle, request right-rectangle, create top-left-banner, "
            "request top-left-banner, create top-right-rectangle, request top-right-rectangle, "
            "hide right-rectangle, show right-rectangle");
  EXPECT_EQ(query("ads-initialized"), "true");
  EXPECT_EQ(query("ad-unit top-left-banner"), kUnit);
  // No view was created for this slot, so it has no unit to report.
  EXPECT_EQ(query("ad-unit level-banner"), "none");
}

TEST_F(AdsConsole, FillLatencyAndVideoSwitchesReachTheStandIn) {
  console.execute("ads fill off right-rectangle");
  EXPECT_FALSE(ads.fills(AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight)));
  EXPECT_TRUE(ads.fills(AdPlace::interstitial()));
  console.execute("ads fill off");
  EXPECT_FALSE(ads.fills(AdPlace::interstitial()));
  // Without a slot the switch covers all places and also lifts the earlier refusal of
  // right-rectangle alone.
  console.execute("ads fill on");
  EXPECT_TRUE(ads.fills(AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight)));
  console.execute("ads latency 2.5");
  EXPECT_EQ(ads.latency(), 2.5f);
  console.execute("ads latency 0");
  EXPECT_EQ(ads.latency(), 0.0f);

  // The latency was just set to 0, so a single frame is enough to fetch the first video.
  ads.video().initialize("4816302", false);
  console.execute("frames 1");
  EXPECT_TRUE(ads.video().isReady("video"));
  console.execute("ads video off");
  EXPECT_FALSE(ads.video().isReady("video"));
  // For the video slot, the fill command and the video command work on the same switch: this
  // undoes "ads video off".
  console.execute("ads fill on video");
  EXPECT_TRUE(ads.video().isReady("video"));
}

TEST_F(AdsConsole, ClosesAndTapsAsThePlayerWould) {
  auto i = ads.display().createInterstitial(kUnit);
  i->loadAd({});
  auto v = banner(AdSize::Banner, AdCorner::TopLeft);
  console.execute("seconds 0.5");
  console.execute("ads tap top-left-banner");
  EXPECT_EQ(t.device().openedUrls().size(), 1u);
  i->show();
  EXPECT_EQ(query("ads"), "top-left-banner, interstitial");
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the wording and rethrows, so that EXPECT_THROW can check the
          // type. If nothing is thrown, the outer macro fails.
          console.execute("ads tap top-left-banner");
        } catch (const engine::ExpectationFailed& e) {
          EXPECT_STREQ(e.what(), "ad top-left-banner to be shown, got covered by interstitial");
          throw;
        }
      },
      engine::ExpectationFailed);
  // A tap leaves the interstitial up, so the close that follows still finds an ad and ends the
  // suspension.
  console.execute("ads tap interstitial");
  console.execute("ads close");
  EXPECT_FALSE(t.world().suspended());
  EXPECT_EQ(query("ads"), "top-left-banner");
  EXPECT_THROW(
      {
        try {
          console.execute("ads close");
        } catch (const engine::ExpectationFailed& e) {
          EXPECT_STREQ(e.what(), "a full-screen ad to be shown, got none");
          throw;
        }
      },
      engine::ExpectationFailed);
}

struct BadLine {
  const char* line;
  const char* message;
};
void PrintTo(const BadLine& b, std::ostream* os) {
  *os << b.line;
}

// AdsConsole is already a testing::Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class AdsConsoleErrors : public AdsConsole, public testing::WithParamInterface<BadLine> {};

TEST_P(AdsConsoleErrors, NameWhatWasExpected) {
  try {
    console.execute(GetParam().line);
    FAIL() << "accepted";
  } catch (const engine::ConsoleError& e) {
    // Matching a part of the message lets the first case quote just the start of the slot list.
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AdsConsoleErrors,
    testing::Values(BadLine{"ads fill off middle-banner",
                            "unknown ad slot 'middle-banner' (slots: "
                            "top-left-banner, bottom-left-banner"},
                    BadLine{"ads fill maybe", "expected on or off, got 'maybe'"},
                    BadLine{"ads fill", "expected: ads fill on|off [SLOT]"},
                    BadLine{"ads latency -1", "the ad latency must be 0 to 600 seconds"},
                    BadLine{"ads latency soon", "the ad latency must be a number"},
                    BadLine{"ads video", "expected: ads video on|off"},
                    BadLine{"ads close now", "expected: ads close"},
                    BadLine{"ads tap", "expected: ads tap SLOT"},
                    BadLine{"ads refresh", "unknown ads command 'refresh'"},
                    BadLine{"print ad-unit", "query 'ad-unit' takes 1 word(s)"}),
    [](const testing::TestParamInfo<BadLine>& i) {
      std::string name;
      // The whole line forms the name: "ads latency -1" becomes "ads_latency__1", with one
      // underscore for the space and one for the minus.
      for (const char* p = i.param.line; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(AdSlotNames, RoundTripEverySlotOfTheGame) {
  for (const char* name :
       {"top-left-banner", "bottom-left-banner", "top-right-banner", "left-rectangle",
        "right-rectangle", "level-banner", "interstitial", "video"}) {
    auto place = engine::adSlotNamed(name);
    // An unknown name gives no place, so the test must stop here before the result is
    // dereferenced.
    ASSERT_TRUE(place) << name;
    EXPECT_EQ(engine::adSlotName(*place), name);
  }
  // A size and a corner that both exist do not make a slot; the pair has to be one the game uses.
  EXPECT_FALSE(engine::adSlotNamed("top-left-rectangle"));
}

}  // namespace
