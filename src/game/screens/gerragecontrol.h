// The garage screen's controller (scene "gerrage").
//
// The player looks at the three cars one at a time, buys the second (500) and the third
// (1000) with the cash in the preference "score", and goes on with an owned car. The chosen
// car reaches the driving screen through the shared flag `carselection` (0, 1 or 2, the index
// into both screens' car arrays). Ownership is stored per buyable car: "Car1" = 1 owns the
// second car, "Car2" = 1 the third; the first car is always owned.
//
// Every entry starts with the first car selected. Start-up leaves the lock images, the two
// panels and the next button as the layout has them, so the layout starts with the locks and
// panels hidden and the next button usable.
//
// Every hook and operation runs guarded: a missing reference or an array shorter than the
// entry used ends that call silently, with the steps before it done. A purchase writes the
// cash and the ownership before touching the screen, so a broken screen update loses nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

class gerragecontrol : public engine::Component {
 public:
  static constexpr int32_t kSecondCarPrice = 500;  // cash
  static constexpr int32_t kThirdCarPrice = 1000;  // cash

  // Shared flag: the chosen car, 0 = first, 1 = second, 2 = third.
  static int32_t carselection;
  engine::Ref<engine::Button> nextBtn;                // usable only while the selected car is owned
  engine::Ref<engine::Text> score;                    // the cash, decimal digits
  std::vector<engine::Ref<engine::GameObject>> Cars;  // the models, in car order (0..2)
  std::vector<engine::Ref<engine::GameObject>> LockImage;  // 0 over the second car, 1 the third
  engine::Ref<engine::GameObject> PurchaseItem;   // the buy panel, up while an unowned car shows
  engine::Ref<engine::GameObject> LessCashPanel;  // "not enough cash", until OK_lessCash
  // Shared flag: raised by `back`; the main menu then skips its loading screen once.
  static bool GarageBackflag;

  // Button operations.
  void Clickcar1();
  void Clickcar2();
  void Clickcar3();
  void purchaseItem();  // buys the selected car when the cash covers its price
  void OK_lessCash();
  void next();  // to the level selection; the button is unusable while the car is not owned
  void back();  // to the main menu, raising GarageBackflag

  static void reflect(engine::ClassBuilder<gerragecontrol>& c);

 private:
  void start() override;
  void selectCar(int32_t index);
  void showModel(size_t index);
  bool owned(int32_t index) const;
  void showOwnedView();
  void showLockedView(size_t lockImage);
  void showCash();
};

}  // namespace game
