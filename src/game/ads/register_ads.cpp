#include "engine/core/reflection.h"
#include "game/ads/Ads_Manager.h"
#include "game/register.h"

namespace game {

void registerAdClasses(engine::ClassRegistry& r) {
  r.add<Ads_Manager>("Ads_Manager");
}

}  // namespace game
