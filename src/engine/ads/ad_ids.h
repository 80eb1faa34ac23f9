// Our two ad networks and the form of their identifiers.
//
// Zelo Ads serves the display ads (banners, interstitials):
//   app identifier      "zelo-pub-" + 16-digit publisher number + "~" + 10 digits
//   ad unit identifier  "zelo-pub-" + the same 16-digit publisher number + "/" + 10 digits
// It publishes one test app and two test units under its own test publisher number; they are
// always served with ads marked as test ads, so a developer never serves real ones by mistake.
//
// Vantro Ads serves the videos: a game identifier is 7 digits, and placements are named by
// the game ("video").
#pragma once

#include <string>
#include <string_view>

namespace engine::adids {

inline constexpr std::string_view kZeloPrefix = "zelo-pub-";

inline constexpr const char* kZeloTestAppId = "zelo-pub-3141592653589793~2718281828";
inline constexpr const char* kZeloTestBannerUnit = "zelo-pub-3141592653589793/1000000001";
inline constexpr const char* kZeloTestInterstitialUnit = "zelo-pub-3141592653589793/1000000002";

bool isZeloAppId(std::string_view id);
bool isZeloUnitId(std::string_view id);
// One of the published test units (the banner or the interstitial one).
bool isZeloTestUnit(std::string_view id);
// The 16-digit publisher number of an app or unit identifier; empty for a malformed one.
std::string zeloPublisher(std::string_view id);

bool isVantroGameId(std::string_view id);

}  // namespace engine::adids
