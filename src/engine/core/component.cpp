/*
 * Ties a component to its World and its class: activation changes, delayed calls, routines and
 * swallowed failures go to the World, while answers about its type are kept in the class. The
 * pointers this relies on are set by GameObject::addComponent after construction, so these calls
 * are not for use in a constructor.
 */
#include "engine/core/component.h"

#include <atomic>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
int nextComponentKind() {
  static std::atomic<int> next{0};
  return next++;
}
}  // namespace detail

Component::~Component() = default;

bool Component::learnKind(size_t kind, bool (*test)(const Component&)) const {
  const bool is = test(*this);
  // Every component of a class is of the same C++ type (ClassInfo::create makes it), so the
  // answer for one holds for all of them.
  if (kinds_) {
    // The -1 marks kinds not yet asked about, so isKind() comes back here for them instead of
    // reading a no.
    if (kind >= kinds_->size()) kinds_->resize(kind + 1, -1);
    (*kinds_)[kind] = is ? 1 : 0;
  }
  return is;
}

const std::string& Component::className() const {
  return class_->name;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  world_->activityChanged();
  // Under a hidden object only the flag changes; propagateActivation() passes the component to the
  // World once the object is shown.
  if (!object_->activeInHierarchy()) return;
  if (enabled)
    world_->activated(*this);
  else
    world_->deactivated(*this);
}

void Component::invoke(const std::string& name, float seconds) {
  const OperationInfo* op = class_->findOperation(name);
  if (!op)
    throw std::invalid_argument("no operation '" + name + "' on " + class_->name +
                                ": is it in the class's reflection table?");
  world_->delayedCalls().schedule(*this, *op, world_->time().clock() + seconds);
}

void Component::startRoutine(std::shared_ptr<Routine> routine) {
  world_->startRoutine(*this, std::move(routine));
}

void Component::stopAllRoutines() {
  world_->stopRoutines(*this);
}

void Component::swallow(const char* what, const char* message) {
  world_->countSwallowed(class_->name + "." + what, message);
}

}  // namespace engine
