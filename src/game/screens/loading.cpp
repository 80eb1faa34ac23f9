#include "game/screens/loading.h"

#include "engine/core/world.h"
#include "game/ads/ad_requests.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"

namespace game {

namespace {
constexpr int32_t kSoundOn = 0;
constexpr int32_t kSoundOff = 1;
}  // namespace

void loading::reflect(engine::ClassBuilder<loading>& c) {
  c.field("mainload", &loading::mainload)
      .field("loadingscreen", &loading::loadingscreen)
      .field("soundONbtn", &loading::soundONbtn)
      .field("SoundOffbtn", &loading::SoundOffbtn)
      .field("settingspanel", &loading::settingspanel)
      .field("exitpanel", &loading::exitpanel)
      .operation("onplay", &loading::onplay)
      .operation("moregames", &loading::moregames)
      .operation("rateUs", &loading::rateUs)
      .operation("settingspanelShow", &loading::settingspanelShow)
      .operation("settingspanelOFF", &loading::settingspanelOFF)
      .operation("soundON", &loading::soundON)
      .operation("soundOFF", &loading::soundOFF)
      .operation("ExitPanelShow", &loading::ExitPanelShow)
      .operation("NoExit", &loading::NoExit)
      .operation("YesExit", &loading::YesExit)
      .privateOperation("mainpanel1", &loading::mainpanel1)
      .guarded();
}

void loading::start() {
  flag = false;
  applyStoredSoundState();
  world().time().setTimeScale(1);
  // A broken return path must not leave the player on a blank screen: fall through to the
  // opening loading screen instead.
  guard("loading.start: return from the garage", [this] { returnFromGarage(); });
  if (flag) return;
  runOpeningLoadingScreen();
}

void loading::applyStoredSoundState() {
  engine::Preferences& prefs = world().prefs();
  if (prefs.getInt(keys::kSoundStatus) == kSoundOn) {
    showSoundOn();
  } else if (prefs.getInt(keys::kSoundStatus) == kSoundOff) {
    showSoundOff();
  }
  // Any other stored value leaves the buttons and the audio pause as they are.
}

void loading::showSoundOn() {
  SoundOffbtn->setActive(true);
  soundONbtn->setActive(false);
  world().audio().setPaused(false);
}

void loading::showSoundOff() {
  soundONbtn->setActive(true);
  SoundOffbtn->setActive(false);
  world().audio().setPaused(true);
}

void loading::returnFromGarage() {
  if (!gerragecontrol::GarageBackflag) return;
  mainload->setActive(true);
  loadingscreen->setActive(false);
  gerragecontrol::GarageBackflag = false;
  flag = true;
}

void loading::runOpeningLoadingScreen() {
  loadingscreen->setActive(true);
  requestAds({ads::HideLargeZeloBannerRight, ads::HideSmallZeloBannerBL, ads::ShowSmallZeloBannerTR,
              ads::ShowLargeZeloBanner, ads::ShowSmallZeloBanner, ads::ShowLargeZeloBannerRight});
  mainload->setActive(false);
  invoke("mainpanel1", kOpeningSeconds);
}

void loading::mainpanel1() {
  mainload->setActive(true);
  loadingscreen->setActive(false);
  // The top-right banner asked for at start-up stays up on the menu.
  requestAds({ads::HideLargeZeloBanner, ads::HideSmallZeloBanner, ads::HideLargeZeloBannerRight});
}

void loading::onplay() {
  world().loadScene(scenes::kGarage);
}

void loading::moregames() {
  world().device().openUrl(kMoreGamesUrl);
}

void loading::rateUs() {
  world().device().openUrl(kRateUsUrl);
}

void loading::settingspanelShow() {
  settingspanel->setActive(true);
  requestAds({ads::ShowSmallZeloBannerBL, ads::ShowSmallZeloBanner, ads::ShowInterstitial});
}

void loading::settingspanelOFF() {
  settingspanel->setActive(false);
  requestAds({ads::HideSmallZeloBannerBL, ads::HideSmallZeloBanner});
}

void loading::soundON() {
  showSoundOn();
  world().prefs().setInt(keys::kSoundStatus, kSoundOn);
}

void loading::soundOFF() {
  showSoundOff();
  world().prefs().setInt(keys::kSoundStatus, kSoundOff);
}

void loading::ExitPanelShow() {
  exitpanel->setActive(true);
}

void loading::NoExit() {
  exitpanel->setActive(false);
}

void loading::YesExit() {
  world().device().quit();
}

}  // namespace game
