#include "engine/ui/back_key.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

void BackKey::reflect(ClassBuilder<BackKey>& c) {
  c.field("buttons", &BackKey::buttons);
}

GameObject* BackKey::press() {
  for (const Ref<GameObject>& ref : buttons) {
    GameObject* o = ref.get();
    if (o && o->activeInHierarchy())
      if (BackTarget* target = o->findComponent<BackTarget>()) o = target->backButton();
    if (!o || !o->activeInHierarchy()) continue;
    Button* b = o->findComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->usable()) continue;
    // Only what a tap on it would reach: a panel's backdrop over it keeps it from the key too.
    const Vec2 canvas = canvasSizeOf(*o);
    const UiBox box = layoutBox(*o, canvas);
    if (hitTestButton(world(), {box.x + box.w * 0.5f, box.y + box.h * 0.5f}, canvas) != b) continue;
    b->press();
    return o;
  }
  return nullptr;
}

void BackKey::update() {
  InputState& input = world().input();
  if (!input.back) return;
  input.back = false;
  press();
}

}  // namespace engine
