// The on-screen rewind button: while a pointer is held down on it (and it is shown), the
// world's rewind is held (ReplaySystem::holdRewindThisFrame). It reads the pointers in its
// update, so the rewind moves from the next frame, as it does for the rewind key. It shows
// itself only while a rewind can be held: `shownWhileAvailable` lists the objects it shows
// and hides with that (its own picture, normally).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

class RewindButton : public Component {
 public:
  std::vector<Ref<GameObject>> shownWhileAvailable;

  // A pointer is down on the button this frame.
  bool held() const;

  static void reflect(ClassBuilder<RewindButton>& c);

 private:
  void update() override;
};

}  // namespace engine
