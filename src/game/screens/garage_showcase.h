// The garage's car buttons and handling line: each car's button says SELECTED, OWNED or its
// price and the selected one is highlighted; the handling of the selected car (top speed,
// grip, size) is read from the car's own setup (its prefab, placed hidden in the garage); a
// purchase gets its moment: a jingle and a golden flash. It only reads the garage's state
// (gerragecontrol::carselection and the ownership keys) and changes no progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class GarageShowcase : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> buttons;  // the three car buttons (Images)
  std::vector<engine::Ref<engine::GameObject>> status;   // a Text on each: SELECTED, ...
  // The three cars' setups: objects carrying their CarController and Collider (hidden).
  std::vector<engine::Ref<engine::GameObject>> setups;
  engine::Ref<engine::GameObject> handling;  // a Text
  engine::Ref<engine::GameObject> flash;     // shown on a purchase; its Image fades out
  engine::Color normalColor{0.18f, 0.36f, 0.54f, 1};
  engine::Color selectedColor{0.98f, 0.66f, 0.15f, 1};
  float flashSeconds = 0.7f;  // real time

  // "SELECTED", "OWNED" or "500 CASH".
  static std::string statusLine(bool selected, bool owned, int32_t price);
  // "TOP SPEED 32 KM/H   GRIP 3.0   4.5 x 1.8 M" for the car set up on `setup`.
  static std::string handlingLine(const engine::GameObject& setup);

  static void reflect(engine::ClassBuilder<GarageShowcase>& c);

 private:
  void start() override;
  void update() override;
  bool owned(size_t car) const;
  std::vector<bool> ownedSeen_;
  float flashLeft_ = 0;
  float flashAlpha_ = 1;
};

}  // namespace game
