// Callback lists: append; remove the last equal entry; invoke over the entries present when
// the invocation began.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/callback_list.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace {

// Checks the order, equality and lifetime rules of callback lists by letting handlers write to a
// log. Target supplies the operations, and each test points it at a local log before any list is
// invoked. Two handlers are equal when both target and operation match, so removal works with a
// handler made afresh. removeSelf changes lists from inside a running invocation.
struct Target : engine::Object {
  std::vector<std::string>* log;
  engine::CallbackList* list = nullptr;
  // May stay null, in which case removeSelf only removes.
  engine::CallbackList* other = nullptr;
  void a() { log->push_back("a"); }
  void b() { log->push_back("b"); }
  void removeSelf() {
    log->push_back("removeSelf");
    // Runs while list is being invoked, so the entry removed is the one now executing.
    list->remove(engine::Handler::of(*this, "removeSelf", &Target::removeSelf));
    if (other) other->add(engine::Handler::of(*this, "a", &Target::a));
  }
};

TEST(CallbackList, InvokesInOrderAndRemovesTheLastEqualEntry) {
  std::vector<std::string> log;
  Target x, y;
  x.log = y.log = &log;
  engine::CallbackList list;
  list.add(engine::Handler::of(x, "a", &Target::a));
  list.add(engine::Handler::of(y, "b", &Target::b));
  list.add(engine::Handler::of(x, "a", &Target::a));
  list.add(engine::Handler::of(x, "b", &Target::b));
  // A handler made afresh for the same (target, operation) removes the latest equal one.
  EXPECT_TRUE(list.remove(engine::Handler::of(x, "a", &Target::a)));
  EXPECT_FALSE(list.remove(engine::Handler::of(y, "a", &Target::a))) << "same name, other target";
  list.invoke();
  // The entries were x.a, y.b, x.a, x.b. Taking out the last x.a leaves a, b, b; taking the first
  // would have given b, a, b.
  EXPECT_THAT(log, testing::ElementsAre("a", "b", "b"));
  list.remove(engine::Handler::of(x, "a", &Target::a));
  list.remove(engine::Handler::of(y, "b", &Target::b));
  list.remove(engine::Handler::of(x, "b", &Target::b));
  EXPECT_TRUE(list.empty());
}

TEST(CallbackList, AHandlerMayRemoveItselfAndAddElsewhereWhileTheListRuns) {
  std::vector<std::string> log;
  Target x;
  x.log = &log;
  engine::CallbackList list, other;
  x.list = &list;
  x.other = &other;
  list.add(engine::Handler::of(x, "removeSelf", &Target::removeSelf));
  list.add(engine::Handler::of(x, "b", &Target::b));
  list.invoke();
  // The entry after the removed one is neither skipped nor called twice.
  EXPECT_THAT(log, testing::ElementsAre("removeSelf", "b")) << "the running pass keeps its entries";
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(other.size(), 1u);
  log.clear();
  list.invoke();
  EXPECT_THAT(log, testing::ElementsAre("b"));
}

TEST(CallbackList, AHandlerWhoseTargetIsGoneIsSkipped) {
  std::vector<std::string> log;
  engine::CallbackList list;
  {
    // Destroyed at the end of this block while its handler is still in the list; a call would have
    // added "a" to the log.
    Target gone;
    gone.log = &log;
    list.add(engine::Handler::of(gone, "a", &Target::a));
  }
  list.invoke();
  EXPECT_TRUE(log.empty());
}

}  // namespace
