// Live references: a reference that was never set or whose object was destroyed tests false,
// and using it throws an error that says which.
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/test_world.h"

namespace {

// Follows live references through the ways they can be dead: never set, or pointing at something
// since destroyed. Destruction is requested first and a frame is run before the references are
// checked. The two cases are told apart by the text of the error thrown on use.
TEST(References, NeverSetAndDestroyedReferencesTestFalseAndSayHowTheyDied) {
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::Ref<engine::GameObject> never;
  EXPECT_FALSE(never);
  try {
    never->name();
    FAIL() << "using a never-set reference must throw";
  } catch (const engine::DeadReferenceError& e) {
    EXPECT_STREQ(e.what(), "reference was never set");
  }

  auto& o = t.world().createObject("Gone");
  auto& probe = o.addComponent<testing_support::Probe>();
  engine::Ref<engine::GameObject> obj = &o;
  engine::Ref<testing_support::Probe> comp = &probe;
  EXPECT_TRUE(obj);
  EXPECT_TRUE(comp);
  t.world().destroy(o);
  t.frames(1);
  EXPECT_FALSE(obj);
  EXPECT_FALSE(comp) << "a component dies with its object";
  try {
    comp->ping();
    FAIL() << "using a destroyed reference must throw";
  } catch (const engine::DeadReferenceError& e) {
    EXPECT_STREQ(e.what(), "referenced object was destroyed");
  }
}

TEST(References, ASlotReusedByANewObjectDoesNotReviveAnOldReference) {
  testing_support::TestWorld t;
  engine::Ref<engine::GameObject> old = &t.world().createObject("Old");
  t.world().destroy(*old);
  t.frames(1);
  // Eight new objects give the freed slot a chance to be taken again. A reference that remembered
  // only the slot would then test true for a stranger.
  for (int i = 0; i < 8; ++i) t.world().createObject("New" + std::to_string(i));
  EXPECT_FALSE(old);
}

}  // namespace
