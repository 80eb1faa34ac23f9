#include "game/screens/gerragecontrol.h"

#include <string>

#include "engine/core/world.h"
#include "game/ads/ad_requests.h"
#include "game/state/keys.h"

namespace game {

int32_t gerragecontrol::carselection = 0;
bool gerragecontrol::GarageBackflag = false;

namespace {

// The cars that are bought; the first car (index 0) is always owned and has no entry.
struct BuyableCar {
  int32_t index;     // carselection value
  int32_t price;     // cash
  const char* key;   // ownership preference; 1 = owned, anything else = not owned
  size_t lockImage;  // entry of LockImage drawn over the model
};

constexpr BuyableCar kBuyableCars[] = {
    {1, gerragecontrol::kSecondCarPrice, keys::kCar1, 0},
    {2, gerragecontrol::kThirdCarPrice, keys::kCar2, 1},
};

const BuyableCar* buyableCar(int32_t index) {
  for (const BuyableCar& car : kBuyableCars)
    if (car.index == index) return &car;
  return nullptr;
}

}  // namespace

void gerragecontrol::reflect(engine::ClassBuilder<gerragecontrol>& c) {
  c.shared("carselection", &carselection)
      .field("nextBtn", &gerragecontrol::nextBtn)
      .field("score", &gerragecontrol::score)
      .field("Cars", &gerragecontrol::Cars)
      .field("LockImage", &gerragecontrol::LockImage)
      .field("PurchaseItem", &gerragecontrol::PurchaseItem)
      .field("LessCashPanel", &gerragecontrol::LessCashPanel)
      .shared("GarageBackflag", &GarageBackflag)
      .operation("Clickcar1", &gerragecontrol::Clickcar1)
      .operation("Clickcar2", &gerragecontrol::Clickcar2)
      .operation("Clickcar3", &gerragecontrol::Clickcar3)
      .operation("purchaseItem", &gerragecontrol::purchaseItem)
      .operation("OK_lessCash", &gerragecontrol::OK_lessCash)
      .operation("next", &gerragecontrol::next)
      .operation("back", &gerragecontrol::back)
      .guarded();
}

void gerragecontrol::start() {
  GarageBackflag = false;
  carselection = 0;
  showModel(0);
  showCash();
  requestAds({ads::ShowSmallZeloBanner});
}

void gerragecontrol::Clickcar1() {
  selectCar(0);
}

void gerragecontrol::Clickcar2() {
  selectCar(1);
}

void gerragecontrol::Clickcar3() {
  selectCar(2);
}

void gerragecontrol::selectCar(int32_t index) {
  carselection = index;
  showModel(static_cast<size_t>(index));
  if (owned(index)) {
    showOwnedView();
  } else {
    showLockedView(buyableCar(index)->lockImage);
  }
}

void gerragecontrol::showModel(size_t index) {
  for (const auto& car : Cars) car->setActive(false);
  Cars.at(index)->setActive(true);
}

bool gerragecontrol::owned(int32_t index) const {
  const BuyableCar* car = buyableCar(index);
  return !car || world().prefs().getInt(car->key) == 1;
}

void gerragecontrol::showOwnedView() {
  for (const auto& lock : LockImage) lock->setActive(false);
  PurchaseItem->setActive(false);
  nextBtn->setUsable(true);
}

void gerragecontrol::showLockedView(size_t lockImage) {
  for (const auto& lock : LockImage) lock->setActive(false);
  PurchaseItem->setActive(true);
  LockImage.at(lockImage)->setActive(true);
  nextBtn->setUsable(false);
}

void gerragecontrol::showCash() {
  score->text = std::to_string(world().prefs().getInt(keys::kScore));
}

void gerragecontrol::purchaseItem() {
  const BuyableCar* car = buyableCar(carselection);
  if (!car) return;
  engine::Preferences& prefs = world().prefs();
  // The buy panel should only be up for a car not owned, but a screen update that failed
  // earlier can leave it up after the car was paid for: never take the price twice.
  if (prefs.getInt(car->key) == 1) {
    showOwnedView();
    return;
  }
  const int32_t balance = prefs.getInt(keys::kScore);
  if (balance < car->price) {
    LessCashPanel->setActive(true);
    return;
  }
  // Both writes come before any screen update, so a failing update loses nothing.
  prefs.setInt(keys::kScore, balance - car->price);
  prefs.setInt(car->key, 1);
  showCash();
  PurchaseItem->setActive(false);
  LockImage.at(car->lockImage)->setActive(false);
  nextBtn->setUsable(true);
}

void gerragecontrol::OK_lessCash() {
  LessCashPanel->setActive(false);
}

void gerragecontrol::next() {
  requestAds({ads::HideSmallZeloBannerTR, ads::ShowSmallZeloBannerTR});
  world().loadScene(scenes::kLevelSelection);
}

void gerragecontrol::back() {
  GarageBackflag = true;
  requestAds({ads::HideSmallZeloBanner});
  world().loadScene(scenes::kMainMenu);
}

}  // namespace game
