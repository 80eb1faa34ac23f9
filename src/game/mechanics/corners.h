// The four corner triggers of a parking bay. Each class owns one class-wide flag that every
// instance of it sets: true once a body tagged "Player" has entered one of its trigger
// volumes. Nothing clears a flag when the car leaves, so the flags latch until the parking
// detector completes the level or a corner of the same class starts again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class CornerTrigger : public engine::Component {
 protected:
  CornerTrigger(bool& flag, int number) : flag_(flag), number_(number) {}

 private:
  // Clears the class's flag, so a flag left raised by an earlier load does not count.
  void start() override;
  // Logs the corner's number for every entering collider, then latches the flag when the
  // collider's object is tagged "Player".
  void onTriggerEnter(const engine::TriggerContact& contact) override;

  bool& flag_;
  int number_;
};

class P1 : public CornerTrigger {
 public:
  static bool parking1;
  P1() : CornerTrigger(parking1, 1) {}
  static void reflect(engine::ClassBuilder<P1>& c);
};

class P2 : public CornerTrigger {
 public:
  static bool parking2;
  P2() : CornerTrigger(parking2, 2) {}
  static void reflect(engine::ClassBuilder<P2>& c);
};

class P3 : public CornerTrigger {
 public:
  static bool parking3;
  P3() : CornerTrigger(parking3, 3) {}
  static void reflect(engine::ClassBuilder<P3>& c);
};

class P4 : public CornerTrigger {
 public:
  static bool parking4;
  P4() : CornerTrigger(parking4, 4) {}
  static void reflect(engine::ClassBuilder<P4>& c);
};

}  // namespace game
