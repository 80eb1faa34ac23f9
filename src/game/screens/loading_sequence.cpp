#include "game/screens/loading_sequence.h"

#include "engine/core/world.h"
#include "game/ads/ad_requests.h"
#include "game/screens/levelslection.h"
#include "game/state/keys.h"

namespace game {

LoadingSequence::LoadingSequence(levelslection& owner) : owner_(owner) {}

std::optional<float> LoadingSequence::step() {
  if (stopped()) return std::nullopt;
  switch (step_) {
    case kNotStarted: {
      levelslection& owner = *owner_;
      owner.loadingpanel->setActive(true);
      requestAds({ads::ShowLargeZeloBanner, ads::ShowInterstitial});
      step_ = kFirstWaitRunning;
      currentWait_ = kFirstWait;
      return currentWait_;
    }
    case kFirstWaitRunning:
      step_ = kSecondWaitRunning;
      currentWait_ = kSecondWait;
      return currentWait_;
    case kSecondWaitRunning: {
      engine::World& world = owner_->world();
      step_ = kDone;
      currentWait_.reset();
      world.loadScene(scenes::kDriving);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void LoadingSequence::stop() {
  Routine::stop();
  step_ = kDone;
  currentWait_.reset();
}

void LoadingSequence::reset() {
  throw engine::NotSupportedError("a loading sequence cannot be rewound; start a new one");
}

}  // namespace game
