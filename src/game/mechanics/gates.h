// Gate triggers: a body of any kind driving into the trigger volume shows the gate's open
// `button`; pressing it calls `onopen`, which enables the Animator of the door `gerrage` so
// its opening plays. Nothing hides the button or closes the door again. The scene places the
// button hidden and the door's Animator disabled, and wires the button to the same gate.
// `hits` and `hitlevl2` are two classes with the same behaviour.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class GateTrigger : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gerrage;  // the door; carries a disabled Animator
  engine::Ref<engine::GameObject> button;   // the on-screen open button

  void onopen();

 protected:
  GateTrigger() = default;
  template <typename T>
  static void reflectGate(engine::ClassBuilder<T>& c) {
    c.field("gerrage", &GateTrigger::gerrage)
        .field("button", &GateTrigger::button)
        .operation("onopen", &GateTrigger::onopen);
  }

 private:
  void onTriggerEnter(const engine::TriggerContact& contact) override;
};

class hits : public GateTrigger {
 public:
  static void reflect(engine::ClassBuilder<hits>& c) { reflectGate(c); }
};

class hitlevl2 : public GateTrigger {
 public:
  static void reflect(engine::ClassBuilder<hitlevl2>& c) { reflectGate(c); }
};

// Placed on a gate's frame; it has no behaviour.
class gateopencoll : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<gateopencoll>&) {}
};

}  // namespace game
