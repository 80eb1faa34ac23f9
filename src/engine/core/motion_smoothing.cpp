#include "engine/core/motion_smoothing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

void MotionSmoothing::restart(Entry& e, const GameObject& object) {
  e.fromPosition = e.toPosition = object.localPosition();
  e.fromRotation = e.toRotation = object.localRotation();
}

void MotionSmoothing::track(GameObject& object) {
  Entry& e = entries_[&object];
  if (e.id != object.id()) e = Entry{object.id(), 0, {}, {}, {}, {}};
  if (e.count++ == 0) restart(e, object);
}

void MotionSmoothing::untrack(GameObject& object) {
  auto it = entries_.find(&object);
  if (it == entries_.end() || it->second.id != object.id()) return;
  if (--it->second.count <= 0) entries_.erase(it);
}

bool MotionSmoothing::tracked(const GameObject& object) const {
  return find(object) != nullptr;
}

const MotionSmoothing::Entry* MotionSmoothing::find(const GameObject& object) const {
  if (entries_.empty()) return nullptr;
  auto it = entries_.find(&object);
  return it != entries_.end() && it->second.id == object.id() ? &it->second : nullptr;
}

void MotionSmoothing::snap(GameObject& object) {
  auto it = entries_.find(&object);
  if (it != entries_.end() && it->second.id == object.id()) restart(it->second, object);
}

void MotionSmoothing::snapAll() {
  for (auto& [object, e] : entries_)
    if (registry::lookup(e.id)) restart(e, *object);
}

void MotionSmoothing::beforeSteps() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An object destroyed without leaving (its World went first) is forgotten here.
    if (!registry::lookup(it->second.id)) {
      it = entries_.erase(it);
      continue;
    }
    const GameObject& o = *it->first;
    Entry& e = it->second;
    if (o.localPosition() != e.toPosition || o.localRotation() != e.toRotation) restart(e, o);
    ++it;
  }
}

void MotionSmoothing::stepped() {
  for (auto& [object, e] : entries_) {
    if (!registry::lookup(e.id)) continue;
    e.fromPosition = e.toPosition;
    e.fromRotation = e.toRotation;
    e.toPosition = object->localPosition();
    e.toRotation = object->localRotation();
  }
}

void MotionSmoothing::setStepFraction(float fraction) {
  fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

void MotionSmoothing::drawnLocalPose(const GameObject& object, Vec3& position,
                                     Quat& rotation) const {
  position = object.localPosition();
  rotation = object.localRotation();
  const Entry* e = find(object);
  // Moved since the last step (by a script, a rewind, a level's start): shown where it is.
  if (!e || position != e->toPosition || rotation != e->toRotation) return;
  position = lerp(e->fromPosition, e->toPosition, fraction_);
  rotation = e->fromRotation == e->toRotation ? e->toRotation
                                              : slerp(e->fromRotation, e->toRotation, fraction_);
}

void MotionSmoothing::drawnPose(const GameObject& object, Vec3& position, Quat& rotation) const {
  drawnLocalPose(object, position, rotation);
  for (const GameObject* p = object.parent(); p; p = p->parent()) {
    Vec3 pp;
    Quat pr;
    drawnLocalPose(*p, pp, pr);
    position = pp + pr * scale(p->localScale(), position);
    rotation = pr * rotation;
  }
}

Vec3 MotionSmoothing::drawnPosition(const GameObject& object) const {
  Vec3 p;
  Quat r;
  drawnPose(object, p, r);
  return p;
}

}  // namespace engine
