// Finding components and systems by type: answers are remembered (per component class, per
// World), so these check that what was learnt about one class or one moment is never given
// for another.
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

namespace {

using testing_support::EarlyProbe;
using testing_support::GuardedProbe;
using testing_support::Probe;

enum class Is { Probe, EarlyProbe, GuardedProbe };

engine::Component& add(engine::GameObject& o, Is cls) {
  switch (cls) {
    case Is::Probe:
      return o.addComponent<Probe>();
    case Is::EarlyProbe:
      return o.addComponent<EarlyProbe>();
    case Is::GuardedProbe:
      return o.addComponent<GuardedProbe>();
  }
  throw std::logic_error("no such class");
}

TEST(Lookups, AComponentIsFoundAsItsClassAndItsBasesButNeverAsAClassDerivedFromIt) {
  testing_support::TestWorld t{testing_support::registerProbes};
  // One object per class. The asks come in an order that would give a wrong answer if what was
  // learnt for one class (EarlyProbe is a Probe) were taken for another (a Probe is not an
  // EarlyProbe), and each is asked twice, so the remembered answer is checked too.
  auto& plain = t.world().createObject("Plain");
  auto& early = t.world().createObject("Early");
  auto& guarded = t.world().createObject("Guarded");
  engine::Component* plainProbe = &add(plain, Is::Probe);
  engine::Component* earlyProbe = &add(early, Is::EarlyProbe);
  engine::Component* guardedProbe = &add(guarded, Is::GuardedProbe);
  struct Case {
    engine::GameObject* object;
    Is askedAs;
    engine::Component* expected;
    const char* why;
  } cases[] = {
      {&early, Is::Probe, earlyProbe, "an EarlyProbe is a Probe"},
      {&plain, Is::EarlyProbe, nullptr, "a Probe is not an EarlyProbe"},
      {&early, Is::EarlyProbe, earlyProbe, "its own class"},
      {&plain, Is::Probe, plainProbe, "its own class"},
      {&guarded, Is::Probe, nullptr, "an unrelated class"},
      {&early, Is::GuardedProbe, nullptr, "an unrelated class"},
      {&guarded, Is::GuardedProbe, guardedProbe, "its own class"},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      engine::Component* found = nullptr;
      switch (c.askedAs) {
        case Is::Probe:
          found = c.object->findComponent<Probe>();
          break;
        case Is::EarlyProbe:
          found = c.object->findComponent<EarlyProbe>();
          break;
        case Is::GuardedProbe:
          found = c.object->findComponent<GuardedProbe>();
          break;
      }
      EXPECT_EQ(found, c.expected) << c.object->name() << " asked as class " << int(c.askedAs)
                                   << " in round " << round << ": " << c.why;
    }
  // The first of several that fits, in the object's order, and none once it is being destroyed.
  auto& both = t.world().createObject("Both");
  engine::Component& first = add(both, Is::GuardedProbe);
  engine::Component& second = add(both, Is::EarlyProbe);
  engine::Component& third = add(both, Is::Probe);
  EXPECT_EQ(both.findComponent<Probe>(), &second);
  EXPECT_EQ(both.findComponent<engine::Component>(), &first);
  t.world().destroy(second);
  EXPECT_EQ(both.findComponent<Probe>(), &third);
}

struct Marker : engine::WorldSystem {};

TEST(Lookups, ASystemNotFoundOnceIsFoundAfterItIsAdded) {
  testing_support::TestWorld t;
  engine::World& w = t.world();
  EXPECT_EQ(w.findSystem<Marker>(), nullptr);
  EXPECT_EQ(w.findSystem<Marker>(), nullptr) << "asked again: still none";
  Marker& added = w.addSystem(std::make_unique<Marker>());
  EXPECT_EQ(w.findSystem<Marker>(), &added) << "a miss remembered must not hide a new system";
  t.frames(1);
  EXPECT_EQ(w.findSystem<Marker>(), &added);
}

}  // namespace
