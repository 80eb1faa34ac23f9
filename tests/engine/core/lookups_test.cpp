// Finding components and systems by type: answers are remembered (per component class, per
// World), so these check that what was learnt about one class or one moment is never given
// for another.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/cached_lookup.h"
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

TEST(Lookups, AKeptLookupAnswersAsFindComponentWouldAfterEveryChangeToTheScene) {
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::World& w = t.world();
  auto& a = w.createObject("A");
  auto& b = w.createObject("B");
  auto& holder = w.createObject("Holder");
  a.addComponent<Probe>();
  engine::Ref<engine::GameObject> ref(a);
  engine::CachedLookup<Probe> kept;
  const auto fresh = [&]() -> Probe* {
    engine::GameObject* o = ref.get();
    return o ? o->findComponent<Probe>() : nullptr;
  };
  // Each change is followed by a look through the kept lookup, which has to give what a
  // fresh search gives, even where the change leaves the scene looking much the same.
  struct Step {
    const char* change;
    std::function<void()> make;
  } steps[] = {
      {"nothing yet", [] {}},
      {"a second Probe behind the first", [&] { a.addComponent<Probe>(); }},
      {"the first Probe queued for destruction", [&] { w.destroy(a.component<Probe>()); }},
      {"and gone at the destruction point", [&] { t.frames(1); }},
      {"the reference turned to an object without one", [&] { ref = &b; }},
      {"a Probe added there", [&] { b.addComponent<Probe>(); }},
      {"the object moved under another", [&] { b.setParent(&holder); }},
      {"the object destroyed", [&] { w.destroy(b); }},
      {"and freed", [&] { t.frames(1); }},
      {"the reference back to the first object", [&] { ref = &a; }},
  };
  for (const Step& step : steps) {
    step.make();
    EXPECT_EQ(kept.of(ref, w), fresh()) << "after " << step.change;
    EXPECT_EQ(kept.of(ref, w), fresh()) << "asked again after " << step.change;
  }
}

}  // namespace
