// The ad manager: the single long-lived owner of every ad slot. Screens call its operations
// on Ads_Manager::Instance after checking that the instance is live:
//
//   if (Ads_Manager::Instance) { Ads_Manager::Instance->ShowSmallZeloBannerTR(); ... }
//
// No operation ever passes a failure back to its caller.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class Ads_Manager : public engine::Component {
 public:
  // The single manager of the run; empty until the first manager object is created.
  static engine::Ref<Ads_Manager> Instance;

  void ShowSmallZeloBanner();
  void HideSmallZeloBanner();
  void ShowSmallZeloBannerBL();
  void HideSmallZeloBannerBL();
  void ShowSmallZeloBannerTR();
  void HideSmallZeloBannerTR();
  void ShowLargeZeloBanner();
  void HideLargeZeloBanner();
  void ShowLargeZeloBannerRight();
  void HideLargeZeloBannerRight();
  void ShowSmallZeloBannerLevel();
  void HideSmallZeloBannerLevel();
  void ShowInterstitial();
  void Show_Vantro_Zelo();
  void DestroySmallBanner();
  void DestroyLargeBanner();
  void DestroyLargeBannerRight();
  bool IsInternetConnection();

  static void reflect(engine::ClassBuilder<Ads_Manager>& c);
};

}  // namespace game
