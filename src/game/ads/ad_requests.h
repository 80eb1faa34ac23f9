// The screens' ad requests. A request names one of the ad manager's operations; a group of
// requests goes to Ads_Manager::Instance, in order, when that instance is a live object, and
// is skipped whole when it is not, so every screen works without any ad manager. Called on
// the main loop only, from the screen controllers' hooks and button operations.
#pragma once

#include <functional>
#include <initializer_list>

#include "game/ads/Ads_Manager.h"

namespace game {

struct AdRequest {
  const char* name;  // the ad manager's operation name
  void (Ads_Manager::*operation)();
};

namespace ads {
inline constexpr AdRequest HideLargeZeloBanner{"HideLargeZeloBanner",
                                               &Ads_Manager::HideLargeZeloBanner};
inline constexpr AdRequest HideSmallZeloBannerTR{"HideSmallZeloBannerTR",
                                                 &Ads_Manager::HideSmallZeloBannerTR};
inline constexpr AdRequest HideLargeZeloBannerRight{"HideLargeZeloBannerRight",
                                                    &Ads_Manager::HideLargeZeloBannerRight};
inline constexpr AdRequest HideSmallZeloBannerBL{"HideSmallZeloBannerBL",
                                                 &Ads_Manager::HideSmallZeloBannerBL};
inline constexpr AdRequest ShowSmallZeloBannerTR{"ShowSmallZeloBannerTR",
                                                 &Ads_Manager::ShowSmallZeloBannerTR};
inline constexpr AdRequest ShowLargeZeloBannerRight{"ShowLargeZeloBannerRight",
                                                    &Ads_Manager::ShowLargeZeloBannerRight};
inline constexpr AdRequest ShowSmallZeloBannerBL{"ShowSmallZeloBannerBL",
                                                 &Ads_Manager::ShowSmallZeloBannerBL};
inline constexpr AdRequest Show_Vantro_Zelo{"Show_Vantro_Zelo", &Ads_Manager::Show_Vantro_Zelo};
inline constexpr AdRequest ShowLargeZeloBanner{"ShowLargeZeloBanner",
                                               &Ads_Manager::ShowLargeZeloBanner};
inline constexpr AdRequest ShowSmallZeloBanner{"ShowSmallZeloBanner",
                                               &Ads_Manager::ShowSmallZeloBanner};
inline constexpr AdRequest HideSmallZeloBanner{"HideSmallZeloBanner",
                                               &Ads_Manager::HideSmallZeloBanner};
inline constexpr AdRequest ShowInterstitial{"ShowInterstitial", &Ads_Manager::ShowInterstitial};
}  // namespace ads

// Sends `group` to the live ad manager in order; returns false, calling nothing, when there is
// none.
bool requestAds(std::initializer_list<AdRequest> group);

// Sees each request after the ad manager has run it, with the operation's name. Empty in the
// game; tests install one to record the order of the calls and must clear it afterwards.
using AdRequestObserver = std::function<void(const char* operation)>;
void setAdRequestObserver(AdRequestObserver observer);

}  // namespace game
