// The identifier forms of our two ad networks.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "engine/ads/ad_ids.h"

namespace {

using namespace engine::adids;

// The id goes through all three recognisers, and each flag is the answer expected from one of
// them. The reason serves twice, as the printed value and as the source of the test name, so two
// cases must not share one.
struct IdCase {
  const char* id;
  bool app, unit, video;
  const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdCase.
void PrintTo(const IdCase& c, std::ostream* os) {
  *os << c.reason;
}

class AdIdForms : public testing::TestWithParam<IdCase> {};

TEST_P(AdIdForms, AreRecognisedExactly) {
  const IdCase& c = GetParam();
  EXPECT_EQ(isZeloAppId(c.id), c.app);
  EXPECT_EQ(isZeloUnitId(c.id), c.unit);
  EXPECT_EQ(isVantroGameId(c.id), c.video);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdIdForms,
    testing::Values(
        IdCase{"zelo-pub-5310298746021835~6081733290", true, false, false, "an app identifier"},
        IdCase{"zelo-pub-5310298746021835/6081733290", false, true, false, "a unit identifier"},
        IdCase{"zelo-pub-531029874602183~6081733290", false, false, false, "15-digit publisher"},
        IdCase{"zelo-pub-5310298746021835~608173329", false, false, false, "9 trailing digits"},
        IdCase{"zelo-pub-5310298746021835~60817332901", false, false, false, "11 digits"},
        IdCase{"zelo-pub-53102987460218x5/6081733290", false, false, false, "letter in publisher"},
        IdCase{"zelo-pub-5310298746021835-6081733290", false, false, false, "wrong separator"},
        IdCase{"Zelo-pub-5310298746021835/6081733290", false, false, false, "prefix is exact"},
        IdCase{"", false, false, false, "empty"}, IdCase{"4816302", false, false, true, "7 digits"},
        IdCase{"481630", false, false, false, "6 digits"},
        IdCase{"48163021", false, false, false, "8 digits"},
        IdCase{"48 6302", false, false, false, "a space is no digit"}),
    [](const testing::TestParamInfo<IdCase>& i) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "15-digit
      // publisher" becomes "15_digit_publisher". The cast matters because std::isalnum is
      // undefined for negative char values.
      for (const char* p = i.param.reason; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(AdIds, ThePublishedTestIdentifiersHaveTheNetworksOwnForm) {
  EXPECT_TRUE(isZeloAppId(kZeloTestAppId));
  EXPECT_TRUE(isZeloUnitId(kZeloTestBannerUnit));
  EXPECT_TRUE(isZeloUnitId(kZeloTestInterstitialUnit));
  EXPECT_TRUE(isZeloTestUnit(kZeloTestBannerUnit));
  // A well-formed unit is not enough to count as a test unit: this one passes isZeloUnitId in the
  // cases above and still has to be refused here.
  EXPECT_FALSE(isZeloTestUnit("zelo-pub-5310298746021835/6081733290"));
  EXPECT_EQ(zeloPublisher(kZeloTestAppId), zeloPublisher(kZeloTestInterstitialUnit));
  EXPECT_EQ(zeloPublisher("zelo-pub-5310298746021835/6081733290"), "5310298746021835");
  // Text without the network's form yields an empty publisher, not an exception.
  EXPECT_EQ(zeloPublisher("not an id"), "");
}

}  // namespace
