#include "game/screens/garage_showcase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/car_controller.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"

namespace game {

void GarageShowcase::reflect(engine::ClassBuilder<GarageShowcase>& c) {
  c.field("buttons", &GarageShowcase::buttons)
      .field("status", &GarageShowcase::status)
      .field("setups", &GarageShowcase::setups)
      .field("handling", &GarageShowcase::handling)
      .field("flash", &GarageShowcase::flash)
      .field("normalColor", &GarageShowcase::normalColor)
      .field("selectedColor", &GarageShowcase::selectedColor)
      .field("flashSeconds", &GarageShowcase::flashSeconds);
}

std::string GarageShowcase::statusLine(bool selected, bool owned, int32_t price) {
  if (selected && owned) return "SELECTED";
  if (owned) return "OWNED";
  return std::to_string(price) + " CASH";
}

std::string GarageShowcase::handlingLine(const engine::GameObject& setup) {
  const auto* car = setup.findComponent<engine::CarController>();
  const auto* body = setup.findComponent<engine::Collider>();
  if (!car || !body) return "";
  char line[96];
  std::snprintf(line, sizeof line, "TOP SPEED %.0f KM/H   GRIP %.1f   %.1f x %.1f M",
                car->topSpeed * 3.6f, car->tyreGrip, body->size.z, body->size.x);
  return line;
}

namespace {

// What the garage charges for each car.
int32_t priceOf(size_t car) {
  return car == 1 ? gerragecontrol::kSecondCarPrice : car == 2 ? gerragecontrol::kThirdCarPrice : 0;
}

}  // namespace

bool GarageShowcase::owned(size_t car) const {
  // As the garage decides it: the first car always, the others by their key reading 1.
  if (car == 0) return true;
  const char* key = car == 1 ? keys::kCar1 : keys::kCar2;
  return car <= 2 && world().prefs().getInt(key) == 1;
}

void GarageShowcase::start() {
  for (size_t i = 0; i < buttons.size(); ++i) ownedSeen_.push_back(owned(i));
  if (engine::GameObject* f = flash.get()) {
    if (const auto* image = f->findComponent<engine::Image>()) flashAlpha_ = image->color.a;
    f->setActive(false);
  }
}

void GarageShowcase::update() {
  const auto selected = static_cast<size_t>(std::max<int32_t>(gerragecontrol::carselection, 0));
  for (size_t i = 0; i < buttons.size(); ++i) {
    const bool own = owned(i);
    if (i < ownedSeen_.size() && own && !ownedSeen_[i]) {
      // Bought just now.
      flashLeft_ = flashSeconds;
      engine::Audio::of(world()).play(engine::Sound::LevelComplete);
    }
    if (i < ownedSeen_.size()) ownedSeen_[i] = own;
    if (engine::GameObject* b = buttons[i].get())
      if (auto* image = b->findComponent<engine::Image>())
        image->color = i == selected ? selectedColor : normalColor;
    if (i < status.size())
      if (engine::GameObject* s = status[i].get())
        if (auto* text = s->findComponent<engine::Text>())
          text->text = statusLine(i == selected, own, priceOf(i));
  }
  if (selected < setups.size())
    if (engine::GameObject* h = handling.get())
      if (auto* text = h->findComponent<engine::Text>())
        if (const engine::GameObject* setup = setups[selected].get()) text->text = handlingLine(*setup);

  if (engine::GameObject* f = flash.get()) {
    const float fade = flashSeconds > 0 ? std::clamp(flashLeft_ / flashSeconds, 0.0f, 1.0f) : 0;
    if (f->activeSelf() != (fade > 0)) f->setActive(fade > 0);
    if (auto* image = f->findComponent<engine::Image>()) image->color.a = flashAlpha_ * fade;
  }
  flashLeft_ = std::max(0.0f, flashLeft_ - world().time().unscaledDeltaTime());
}

}  // namespace game
