#include "game/ads/Ads_Manager.h"

namespace game {

engine::Ref<Ads_Manager> Ads_Manager::Instance;

// Placeholder bodies: the ad manager's behaviour is built with the ad SDK stand-ins.
void Ads_Manager::ShowSmallZeloBanner() {}
void Ads_Manager::HideSmallZeloBanner() {}
void Ads_Manager::ShowSmallZeloBannerBL() {}
void Ads_Manager::HideSmallZeloBannerBL() {}
void Ads_Manager::ShowSmallZeloBannerTR() {}
void Ads_Manager::HideSmallZeloBannerTR() {}
void Ads_Manager::ShowLargeZeloBanner() {}
void Ads_Manager::HideLargeZeloBanner() {}
void Ads_Manager::ShowLargeZeloBannerRight() {}
void Ads_Manager::HideLargeZeloBannerRight() {}
void Ads_Manager::ShowSmallZeloBannerLevel() {}
void Ads_Manager::HideSmallZeloBannerLevel() {}
void Ads_Manager::ShowInterstitial() {}
void Ads_Manager::Show_Vantro_Zelo() {}
void Ads_Manager::DestroySmallBanner() {}
void Ads_Manager::DestroyLargeBanner() {}
void Ads_Manager::DestroyLargeBannerRight() {}
bool Ads_Manager::IsInternetConnection() {
  return false;
}

void Ads_Manager::reflect(engine::ClassBuilder<Ads_Manager>& c) {
  c.shared("Instance", &Ads_Manager::Instance).guarded();
}

}  // namespace game
