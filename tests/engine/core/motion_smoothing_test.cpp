// Where tracked objects are drawn between physics steps, as objects come and go: each keeps
// its own two poses whatever happens to the others.
#include <gtest/gtest.h>

#include "engine/core/motion_smoothing.h"
#include "support/test_world.h"

namespace {

using engine::Vec3;

float drawnX(const engine::MotionSmoothing& motion, const engine::GameObject& o) {
  Vec3 p;
  engine::Quat r;
  motion.drawnLocalPose(o, p, r);
  return p.x;
}

TEST(MotionSmoothing, EachObjectKeepsItsOwnPosesWhenOthersLeaveOrAreDestroyed) {
  testing_support::TestWorld t;
  engine::MotionSmoothing motion;
  engine::GameObject& a = t.world().createObject("A");
  engine::GameObject& b = t.world().createObject("B");
  engine::GameObject& c = t.world().createObject("C");
  for (engine::GameObject* o : {&a, &b, &c}) motion.track(*o);
  // One step moves each from 0 to its own place; half a step on, each is drawn half way.
  motion.beforeSteps();
  a.setLocalPosition({1, 0, 0});
  b.setLocalPosition({10, 0, 0});
  c.setLocalPosition({100, 0, 0});
  motion.stepped();
  motion.setStepFraction(0.5f);
  EXPECT_FLOAT_EQ(drawnX(motion, a), 0.5f);
  EXPECT_FLOAT_EQ(drawnX(motion, b), 5);
  EXPECT_FLOAT_EQ(drawnX(motion, c), 50);

  // The first to be tracked leaves: the others are drawn as before.
  motion.untrack(a);
  EXPECT_FALSE(motion.tracked(a));
  EXPECT_FLOAT_EQ(drawnX(motion, a), 1) << "no longer tracked: drawn where it is";
  EXPECT_FLOAT_EQ(drawnX(motion, b), 5);
  EXPECT_FLOAT_EQ(drawnX(motion, c), 50);

  // One destroyed without leaving is forgotten at the next steps, the rest untouched.
  t.world().destroy(b);
  t.frames(1);
  motion.beforeSteps();
  EXPECT_TRUE(motion.tracked(c));
  EXPECT_FLOAT_EQ(drawnX(motion, c), 50);

  // Tracked again, an object starts from where it is.
  motion.track(a);
  EXPECT_FLOAT_EQ(drawnX(motion, a), 1);
  a.setLocalPosition({3, 0, 0});
  c.setLocalPosition({200, 0, 0});
  motion.stepped();
  EXPECT_FLOAT_EQ(drawnX(motion, a), 2);
  EXPECT_FLOAT_EQ(drawnX(motion, c), 150);
}

// A count of trackers: the object is tracked until the last of them lets go.
TEST(MotionSmoothing, AnObjectTrackedTwiceStaysTrackedUntilBothLetGo) {
  testing_support::TestWorld t;
  engine::MotionSmoothing motion;
  engine::GameObject& o = t.world().createObject("O");
  motion.track(o);
  motion.track(o);
  motion.untrack(o);
  EXPECT_TRUE(motion.tracked(o));
  motion.untrack(o);
  EXPECT_FALSE(motion.tracked(o));
}

}  // namespace
