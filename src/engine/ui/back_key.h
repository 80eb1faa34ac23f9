// The back key of a screen (Esc, a phone's back button, a controller's Back): it presses the
// first of `buttons` that a tap could press now (shown, enabled, usable and not under another
// panel's backdrop: a tap on its centre reaches it), exactly as a tap would, so every operation runs as the button's own. A scene lists its buttons in the order
// a phone player expects: the topmost panel's closing button first, then what pauses a
// running level, then the screen's way back. With none pressable it does nothing.
//
// It reads InputState::back in its update; a full-screen ad takes the key first (the ad
// overlay clears it), and this component clears it once it has acted.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

// Stands in for a button in a BackKey's list where a panel's way out depends on its state: a
// chooser without a close button is left by picking what is already chosen, so the back key
// closes it and changes nothing. Null: nothing to press now.
class BackTarget : public Component {
 public:
  virtual GameObject* backButton() = 0;
};

class BackKey : public Component {
 public:
  std::vector<Ref<GameObject>> buttons;  // each with a Button or a BackTarget, first choice first

  // Presses the first pressable button; returns the object pressed, or nullptr.
  GameObject* press();

  static void reflect(ClassBuilder<BackKey>& c);

 private:
  void update() override;  // also while the game is frozen behind a panel
};

}  // namespace engine
