// A leftover test component of the game: its operations and hooks do nothing, and it takes no
// part in advertising. It is kept so that layouts that still carry it load.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class loadingtest : public engine::Component {
 public:
  void test1() {}
  void test2() {}
  void test3() {}
  void test4() {}
  void test5() {}
  void test6() {}

  static void reflect(engine::ClassBuilder<loadingtest>& c);

 private:
  void start() override {}
  void update() override {}
};

}  // namespace game
