/*
 * Registers two ad component classes under fixed names and lists loadingtest's operations.
 */
#include "engine/core/reflection.h"
#include "game/ads/Ads_Manager.h"
#include "game/ads/loadingtest.h"
#include "game/register.h"

namespace game {

void loadingtest::reflect(engine::ClassBuilder<loadingtest>& c) {
  // Each string is paired by hand with its method, so renaming a method leaves the registered name
  // unchanged.
  c.operation("test1", &loadingtest::test1)
      .operation("test2", &loadingtest::test2)
      .operation("test3", &loadingtest::test3)
      .operation("test4", &loadingtest::test4)
      .operation("test5", &loadingtest::test5)
      .operation("test6", &loadingtest::test6);
}

void registerAdClasses(engine::ClassRegistry& r) {
  r.add<Ads_Manager>("Ads_Manager");
  r.add<loadingtest>("loadingtest");
}

}  // namespace game
