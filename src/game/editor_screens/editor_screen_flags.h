// Shared flags between the editor's screens (class-wide, zero at start, never reset by a scene
// load; raised by the producer, cleared by the consumer, as the game's other shared flags).
// The level being edited itself is the world's EditorSession (game/editor/editor_session.h),
// which the console's `editor` commands use too.
#pragma once

#include <cstdint>

namespace game {

struct EditorScreenFlags {
  // Raised by the editor's TEST DRIVE, cleared by the editor when it starts again: it says
  // the editor is coming back from the driving screen.
  static inline int32_t testDriving = 0;
  // Raised before the level selection is loaded from the editor or from a custom level, so
  // that it opens My levels at once; cleared by My levels.
  static inline int32_t showMyLevels = 0;
};

}  // namespace game
