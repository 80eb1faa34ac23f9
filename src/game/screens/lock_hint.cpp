#include "game/screens/lock_hint.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

void LockHint::reflect(engine::ClassBuilder<LockHint>& c) {
  c.field("level", &LockHint::level)
      .field("hint", &LockHint::hint)
      .field("showSeconds", &LockHint::showSeconds)
      .operation("explain", &LockHint::explain);
}

void LockHint::explain() {
  engine::GameObject* h = hint.get();
  if (!h) return;
  if (auto* text = h->findComponent<engine::Text>())
    text->text = "COMPLETE LEVEL " + std::to_string(level - 1) + " TO OPEN LEVEL " +
                 std::to_string(level);
  h->setActive(true);
  left_ = showSeconds;
}

void LockHint::update() {
  if (left_ <= 0) return;
  left_ = std::max(0.0f, left_ - world().time().unscaledDeltaTime());
  if (left_ == 0)
    if (engine::GameObject* h = hint.get()) h->setActive(false);
}

}  // namespace game
