/*
 * Draws tracked objects between their poses after the last two physics steps. In each frame
 * beforeSteps() drops dead entries and restarts those moved from outside, stepped() shifts the
 * pose pair after each step, and setStepFraction() sets the blend that the drawn-pose queries
 * read. Entries lie packed in entries_ while at_ maps an object's address to its index, so the two
 * must change together. An address can be reused, so a match also needs the stored id.
 */
#include "engine/core/motion_smoothing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

// With both ends equal, every fraction blends to the same pose, so no sweep shows.
void MotionSmoothing::restart(Entry& e, const GameObject& object) {
  e.fromPosition = e.toPosition = object.localPosition();
  e.fromRotation = e.toRotation = object.localRotation();
}

void MotionSmoothing::track(GameObject& object) {
  Entry* e = find(object);
  if (!e) {
    // An entry left by an object that went without leaving (its address now reused) is
    // replaced.
    if (auto it = at_.find(&object); it != at_.end()) removeAt(it->second);
    // Taken before the entry is appended, so the size is the index it will get.
    at_[&object] = entries_.size();
    e = &entries_.emplace_back();
    e->object = &object;
    e->id = object.id();
  }
  if (e->count++ == 0) restart(*e, object);
}

void MotionSmoothing::untrack(GameObject& object) {
  auto it = at_.find(&object);
  // A different id means the entry belongs to an earlier object at this address; its count is left
  // alone.
  if (it == at_.end() || entries_[it->second].id != object.id()) return;
  if (--entries_[it->second].count <= 0) removeAt(it->second);
}

void MotionSmoothing::removeAt(size_t i) {
  at_.erase(entries_[i].object);
  // Removing entry 0 of 3 moves entry 2 into its place and points at_ there. When the last entry
  // itself goes this is skipped, since it would put the key just erased back into at_.
  if (i + 1 != entries_.size()) {
    entries_[i] = entries_.back();
    at_[entries_[i].object] = i;
  }
  entries_.pop_back();
}

bool MotionSmoothing::tracked(const GameObject& object) const {
  return find(object) != nullptr;
}

MotionSmoothing::Entry* MotionSmoothing::find(const GameObject& object) {
  if (entries_.empty()) return nullptr;
  auto it = at_.find(&object);
  return it != at_.end() && entries_[it->second].id == object.id() ? &entries_[it->second]
                                                                   : nullptr;
}

const MotionSmoothing::Entry* MotionSmoothing::find(const GameObject& object) const {
  return const_cast<MotionSmoothing*>(this)->find(object);
}

void MotionSmoothing::snap(GameObject& object) {
  if (Entry* e = find(object)) restart(*e, object);
}

void MotionSmoothing::snapAll() {
  for (Entry& e : entries_)
    if (registry::lookup(e.id)) restart(e, *e.object);
}

void MotionSmoothing::beforeSteps() {
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    // An object destroyed without leaving (its World went first) is forgotten here.
    if (!registry::lookup(e.id)) {
      // i stays put, because the former last entry now sits there and is still unchecked.
      removeAt(i);
      continue;
    }
    const GameObject& o = *e.object;
    if (o.localPosition() != e.toPosition || o.localRotation() != e.toRotation) restart(e, o);
    ++i;
  }
}

void MotionSmoothing::stepped() {
  for (Entry& e : entries_) {
    // e.object may dangle once the id is dead; beforeSteps() removes the entry later.
    if (!registry::lookup(e.id)) continue;
    e.fromPosition = e.toPosition;
    e.fromRotation = e.toRotation;
    e.toPosition = e.object->localPosition();
    e.toRotation = e.object->localRotation();
  }
}

void MotionSmoothing::setStepFraction(float fraction) {
  // std::clamp would let NaN through, so non-finite input becomes 0.
  fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

void MotionSmoothing::drawnLocalPose(const GameObject& object, Vec3& position,
                                     Quat& rotation) const {
  position = object.localPosition();
  rotation = object.localRotation();
  const Entry* e = find(object);
  // Moved since the last step (by a script, a rewind, a level's start): shown where it is.
  if (!e || position != e->toPosition || rotation != e->toRotation) return;
  // From x = 2 to x = 4 at fraction 0.25 this gives 2.5.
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
    // The parent's scale is its present one; only position and rotation are smoothed.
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
