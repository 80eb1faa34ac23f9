/*
 * Computes each pose afresh from the captured start pose and the elapsed time, so rounding errors
 * do not build up from frame to frame.
 */
#include "engine/animation/animator.h"

#include "engine/core/world.h"

namespace engine {

void Animator::reflect(ClassBuilder<Animator>& c) {
  c.field("moveBy", &Animator::moveBy)
      .field("rotateBy", &Animator::rotateBy)
      .field("duration", &Animator::duration)
      .operation("play", &Animator::play);
}

void Animator::onEnable() {
  if (captured_) return;
  captured_ = true;
  startPosition_ = gameObject().localPosition();
  startRotation_ = gameObject().localRotation();
}

void Animator::update() {
  // With a zero duration progress() is 1 from the outset; testing elapsed_ too lets one update
  // through to apply the end pose.
  if (progress() >= 1.0f && elapsed_ > 0) return;
  elapsed_ += world().time().deltaTime();
  applyPose();
}

void Animator::setElapsed(float seconds) {
  elapsed_ = seconds > 0 ? seconds : 0;
  if (captured_) applyPose();
}

void Animator::applyPose() {
  float k = progress();
  k = k * k * (3 - 2 * k);
  gameObject().setLocalPosition(startPosition_ + moveBy * k);
  gameObject().setLocalRotation(startRotation_ * Quat::euler(rotateBy * k));
}

}  // namespace engine
