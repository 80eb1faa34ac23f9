/*
 * Runs groups of ad operations on the live manager and reports each one to a single process-wide
 * observer.
 */
#include "game/ads/ad_requests.h"

#include <utility>

namespace game {
namespace {

AdRequestObserver& observer() {
  static AdRequestObserver o;
  return o;
}

}  // namespace

bool requestAds(std::initializer_list<AdRequest> group) {
  Ads_Manager* manager = Ads_Manager::Instance.get();
  if (!manager) return false;
  for (const AdRequest& r : group) {
    (manager->*r.operation)();
    // Calling an empty std::function throws, so the observer is tested first.
    if (observer()) observer()(r.name);
  }
  return true;
}

void setAdRequestObserver(AdRequestObserver o) {
  observer() = std::move(o);
}

}  // namespace game
