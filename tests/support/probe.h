// A component that records every hook call as "NAME.hook" in one shared journal, for tests of
// the lifecycle order. `order` sets the execution order of the probe class it is registered
// under (Probe runs at 0, EarlyProbe at -10).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace testing_support {

std::vector<std::string>& journal();

class Probe : public engine::Component {
 public:
  std::string label;  // defaults to the object's name
  engine::Ref<engine::GameObject> other;
  int32_t counter = 0;
  // Hooks that should hide / destroy something as they run, for the edge cases.
  std::string onStartHide;
  static void reflect(engine::ClassBuilder<Probe>& c);

  void ping() { note("ping"); }
  void count() { ++counter; }
  void fail() { throw engine::DeadReferenceError("probe failure"); }

 protected:
  void note(const std::string& hook) {
    journal().push_back((label.empty() ? gameObject().name() : label) + "." + hook);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void onDisable() override { note("onDisable"); }
  void start() override;
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onTriggerEnter(const engine::TriggerContact& c) override {
    note("trigger:" + c.collider->name());
  }
  void onCollisionEnter(const engine::Collision& c) override {
    note("collision:" + c.other->name());
  }
  void onDestroy() override { note("onDestroy"); }
};

class EarlyProbe : public Probe {
 public:
  static void reflect(engine::ClassBuilder<EarlyProbe>& c);
};

// A guarded class whose operations fail.
class GuardedProbe : public engine::Component {
 public:
  engine::Ref<engine::GameObject> missing;
  int32_t steps = 0;
  static void reflect(engine::ClassBuilder<GuardedProbe>& c);
  void twoSteps() {
    ++steps;
    missing->setActive(false);  // throws: never set
    ++steps;
  }

 private:
  void start() override { twoSteps(); }
};

void registerProbes(engine::ClassRegistry& r);

}  // namespace testing_support
