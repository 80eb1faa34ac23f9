/*
 * Compares a named setting with a fixed value every frame and colours a button to match, reading
 * the store afresh each time so no state is cached. The same test, chosen(), lets the back-key
 * lookup find the button to press on a panel of such buttons.
 */
#include "game/settings/setting_choice_look.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui.h"

namespace game {

void SettingChoiceLook::reflect(engine::ClassBuilder<SettingChoiceLook>& c) {
  c.field("setting", &SettingChoiceLook::setting)
      .field("value", &SettingChoiceLook::value)
      .field("color", &SettingChoiceLook::color)
      .field("chosenColor", &SettingChoiceLook::chosenColor)
      .field("textColor", &SettingChoiceLook::textColor)
      .field("chosenTextColor", &SettingChoiceLook::chosenTextColor);
}

void SettingChoiceLook::start() {
  if (!engine::Settings::of(world()).defined(setting))
    world().log().error("SettingChoiceLook on '" + gameObject().path() + "': no setting named '" +
                        setting + "'");
  update();
}

bool SettingChoiceLook::chosen() const {
  engine::Settings& s = engine::Settings::of(world());
  return s.defined(setting) && s.get(setting) == value;
}

void SettingChoiceLook::update() {
  // start() has already logged a missing setting; returning quietly keeps the error from repeating
  // each frame and leaves the colours alone.
  if (!engine::Settings::of(world()).defined(setting)) return;
  const bool chosen = this->chosen();
  if (auto* img = gameObject().findComponent<engine::Image>()) img->color = chosen ? chosenColor : color;
  for (engine::GameObject* child : gameObject().children())
    if (auto* t = child->findComponent<engine::Text>()) t->color = chosen ? chosenTextColor : textColor;
}

engine::GameObject* KeepChoiceOnBack::backButton() {
  // Depth-first over the descendants, without this object itself; the last child is looked at
  // first, and null means no choice is in force.
  std::vector<engine::GameObject*> open = gameObject().children();
  while (!open.empty()) {
    engine::GameObject* o = open.back();
    open.pop_back();
    if (const auto* look = o->findComponent<SettingChoiceLook>(); look && look->chosen()) return o;
    for (engine::GameObject* c : o->children()) open.push_back(c);
  }
  return nullptr;
}

}  // namespace game
