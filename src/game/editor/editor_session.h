// The level open for editing in this run: one per world, shared by the editor screen and the
// console, so a script can drive what the screen shows and the other way round. It lives as
// long as the world (scene loads keep it), so a test drive comes back to the same level with
// its undo history.
#pragma once

#include "game/editor/editor_document.h"

namespace engine {
class World;
}

namespace game {

class EditorSession {
 public:
  static EditorSession& of(engine::World& world);
  // The open level (a new level until something else is opened).
  EditorDocument& document() { return document_; }
  // Replaces the open level, history and selection included.
  void open(EditorDocument document) { document_ = std::move(document); }

 private:
  EditorDocument document_;
};

}  // namespace game
