// Places an ad manager in a test world, makes it the instance, and records every ad operation
// the game requests of it, in order, as "Operation" or, with withPendingScene, as
// "Operation@scene" naming the scene change pending when the call was made.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/ads/Ads_Manager.h"
#include "game/ads/ad_requests.h"

namespace testing_support {

class AdRecorder {
 public:
  explicit AdRecorder(engine::World& world, bool withPendingScene = false) {
    engine::GameObject& o = world.createObject("AdsManager");
    world.keepAcrossScenes(o);
    game::Ads_Manager::Instance = &o.addComponent<game::Ads_Manager>();
    game::setAdRequestObserver([this, &world, withPendingScene](const char* op) {
      calls.push_back(withPendingScene ? std::string(op) + "@" + world.pendingScene() : op);
    });
  }
  ~AdRecorder() { game::setAdRequestObserver({}); }
  AdRecorder(const AdRecorder&) = delete;
  AdRecorder& operator=(const AdRecorder&) = delete;

  // The calls recorded since the last take().
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
};

}  // namespace testing_support
