// A component found through a reference to an object, kept for the frames after: a component
// that reads others every frame (a HUD piece, the camera's target) looks each one up once, and
// again only when the reference names another object or the World's structure has changed
// (World::structureVersion: an object or component made or destroyed, an object reparented).
// Which component answers never depends on anything else (poses, fields, activation), so the
// kept answer is the one findComponent would give now.
#pragma once

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

template <typename T>
class CachedLookup {
 public:
  // The first T on the object `ref` names (findComponent), or nullptr when there is none or
  // the object is gone.
  T* of(const Ref<GameObject>& ref, const World& world) {
    if (ref.id() != id_ || world.structureVersion() != version_) {
      id_ = ref.id();
      version_ = world.structureVersion();
      object_ = ref.get();
      found_ = object_ ? object_->findComponent<T>() : nullptr;
    }
    return found_;
  }
  // The object named at the last call of `of` (nullptr when it was gone).
  GameObject* object() const { return object_; }

 private:
  ObjectId id_;
  uint64_t version_ = ~uint64_t{0};
  GameObject* object_ = nullptr;
  T* found_ = nullptr;
};

}  // namespace engine
