/*
 * Simulates both ad SDKs against the World's unscaled clock and device. The SDK objects record
 * each call and put answers and events in one pending list, which frameStarted runs once they are
 * due; a load's answer asks serves, takes a creative and fires onAdLoaded. Interstitials and
 * videos share putUp, which starts the cap's interval and suspends the World until closeFullScreen
 * lifts that suspension. The nested classes hold a plain reference to the OfflineAds that owns the
 * shared state, so a view must not be used after it is gone.
 */
#include "engine/ads/offline_ads.h"

#include <stdexcept>

#include "engine/ads/ad_ids.h"

namespace engine {
namespace {

// A frame's clock is a sum of float frame lengths; an answer due "now" must not slip a frame.
constexpr double kClockSlack = 1e-6;

// The offline network's own advertisers (invented; the addresses are under the reserved
// .example domain, so opening one never reaches a real site).
constexpr const char* kDisplayNetwork = "Zelo Ads";
constexpr const char* kVideoNetwork = "Vantro Video";
// The network name stays empty here and is filled in by nextCreative, since the same ad can be
// served as a banner, an interstitial or a video.
AdCreative houseAd(const char* advertiser, const char* headline, const char* url,
                   const char* action, Color accent, const char* icon) {
  return {advertiser, headline, url, false, "", action, accent, icon};
}
const AdCreative kHouseAds[] = {
    houseAd("Harbour Tyres", "Grip for every corner", "https://harbour-tyres.example/offer",
            "Shop now", {0.10f, 0.45f, 0.62f, 1}, "gear"),
    houseAd("Moonlit Valet", "We park it. You relax.", "https://moonlit-valet.example/",
            "Book a valet", {0.28f, 0.20f, 0.55f, 1}, "star"),
    houseAd("Paper Crane Maps", "Never miss a turn again", "https://paper-crane-maps.example/app",
            "Get the app", {0.85f, 0.33f, 0.20f, 1}, "arrow-up"),
    houseAd("Sunny Side Wash", "A spotless car in ten minutes", "https://sunny-side-wash.example/",
            "Find a wash", {0.13f, 0.58f, 0.33f, 1}, "check"),
    houseAd("Pebble Lane Parking", "Your space, booked ahead",
            "https://pebble-lane-parking.example/", "Book a space", {0.78f, 0.52f, 0.08f, 1},
            "home"),
};
// Kept outside kHouseAds, so it never comes up in the normal rotation.
AdCreative testAd() {
  AdCreative c = houseAd("Zelo Ads", "Test ad", "https://zelo-ads.example/test-ad", "Learn more",
                         {0.30f, 0.33f, 0.38f, 1}, "check");
  c.test = true;
  return c;
}

}  // namespace

// --- Banner views ---

class OfflineAds::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
 public:
  Banner(OfflineAds& net, std::string unitId, AdSize size, AdCorner corner)
      : net_(net), unitId_(std::move(unitId)), place_(AdPlace::banner(size, corner)) {}

  void loadAd(const AdRequest& request) override {
    net_.record({"request", place_, unitId_, false, request.empty()});
    if (destroyed_) return;
    // Only the latest load counts: if a second load is made before the first is answered, ticket_
    // is 2 and the answer carrying 1 is dropped, so the pair fires onAdLoaded at most once.
    uint64_t ticket = ++ticket_;
    std::weak_ptr<Banner> self = weak_from_this();
    net_.schedule(net_.latency_, [self, ticket] {
      if (auto b = self.lock()) b->answer(ticket);
    });
  }
  void show() override {
    net_.record({"show", place_, {}, false, true});
    if (!destroyed_) shown_ = true;
  }
  void hide() override {
    net_.record({"hide", place_, {}, false, true});
    if (!destroyed_) shown_ = false;
  }
  // The object stays in the network's list, so latestBanner and unitAt still find it; the flag is
  // what stops later loads, shows and pending answers.
  void destroy() override {
    net_.record({"destroy", place_, {}, false, true});
    destroyed_ = true;
    shown_ = false;
    creative_.reset();
  }

  const AdPlace& place() const { return place_; }
  const std::string& unitId() const { return unitId_; }
  // Must be true before creative() is called, which dereferences the optional unchecked. A shown
  // view is still off screen until its first served load.
  bool onScreen() const { return !destroyed_ && shown_ && creative_.has_value(); }
  const AdCreative& creative() const { return *creative_; }

 private:
  // Runs from frameStarted. A load that is not served leaves the previous creative alone, so a
  // view that already had an ad keeps showing it.
  void answer(uint64_t ticket) {
    // A later load or a destroy replaces this answer.
    if (destroyed_ || ticket != ticket_) return;
    if (!net_.serves(unitId_, place_)) return;
    creative_ = net_.nextCreative(adids::isZeloTestUnit(unitId_), false);
    onAdLoaded.invoke();
  }

  OfflineAds& net_;
  std::string unitId_;
  AdPlace place_;
  bool shown_ = true;  // a new view is shown, as the SDK's views are
  bool destroyed_ = false;
  std::optional<AdCreative> creative_;
  uint64_t ticket_ = 0;
};

// --- Interstitials ---

class OfflineAds::Interstitial : public InterstitialAd,
                                 public std::enable_shared_from_this<Interstitial> {
 public:
  Interstitial(OfflineAds& net, std::string unitId) : net_(net), unitId_(std::move(unitId)) {}

  void loadAd(const AdRequest& request) override {
    net_.record({"request", AdPlace::interstitial(), unitId_, false, request.empty()});
    uint64_t ticket = ++ticket_;
    // Held weakly, so a waiting request does not keep alive an interstitial that nothing else
    // holds any more; its answer then does nothing.
    std::weak_ptr<Interstitial> self = weak_from_this();
    net_.schedule(net_.latency_, [self, ticket] {
      if (auto i = self.lock()) i->answer(ticket);
    });
  }
  bool isLoaded() override {
    net_.record({"is-loaded", AdPlace::interstitial(), {}, false, true});
    // While the cap applies this is false although the ad is kept, so the same ad can become
    // showable later without another load.
    return creative_.has_value() && !net_.capped("interstitial");
  }
  void show() override {
    net_.record({"show", AdPlace::interstitial(), {}, false, true});
    // A refused show keeps the loaded ad for a later try. The full-screen test comes before
    // capped, which would otherwise log a decline for a show that could not happen anyway.
    if (!creative_ || net_.fullScreen_ || net_.capped("interstitial")) return;
    AdCreative c = *creative_;
    creative_.reset();  // each loaded ad is shown once
    net_.putUp(AdPlace::interstitial(), std::move(c), shared_from_this());
  }

  const std::string& unitId() const { return unitId_; }

 private:
  void answer(uint64_t ticket) {
    if (ticket != ticket_) return;
    if (!net_.serves(unitId_, AdPlace::interstitial())) return;
    creative_ = net_.nextCreative(adids::isZeloTestUnit(unitId_), false);
    onAdLoaded.invoke();
  }

  OfflineAds& net_;
  std::string unitId_;
  std::optional<AdCreative> creative_;  // loaded and not shown yet
  uint64_t ticket_ = 0;
};

// --- The display-ad SDK ---

class OfflineAds::Display : public DisplayAds {
 public:
  explicit Display(OfflineAds& net) : net_(net) {}

  void initialize(const std::string& appId) override {
    net_.record({"initialize", std::nullopt, appId, false, true});
    // The call is already recorded, so a rejected identifier still appears in calls(). An
    // identifier accepted earlier stays in force.
    if (!adids::isZeloAppId(appId))
      throw std::invalid_argument("Zelo Ads: \"" + appId +
                                  "\" is not an app identifier (zelo-pub-, a 16-digit publisher "
                                  "number, ~ and 10 digits)");
    net_.displayAppId_ = appId;
  }
  std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                               AdCorner corner) override {
    net_.record({"create", AdPlace::banner(size, corner), unitId, false, true});
    auto b = std::make_shared<Banner>(net_, unitId, size, corner);
    // The list shares ownership, so a view stays on screen even if its caller drops the pointer;
    // it takes hide or destroy to remove it.
    net_.banners_.push_back(b);
    return b;
  }
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
    net_.record({"create", AdPlace::interstitial(), unitId, false, true});
    auto i = std::make_shared<Interstitial>(net_, unitId);
    net_.latestInterstitial_ = i;
    return i;
  }

 private:
  OfflineAds& net_;
};

// --- The video-ad SDK ---

class OfflineAds::Video : public VideoAds {
 public:
  explicit Video(OfflineAds& net) : net_(net) {}

  bool isSupported() override {
    net_.record({"is-supported", AdPlace::video(), {}, false, true});
    return net_.videoSupported_;
  }
  bool isInitialized() override {
    net_.record({"is-initialized", AdPlace::video(), {}, false, true});
    return net_.videoInitialized_;
  }
  void initialize(const std::string& gameId, bool testMode) override {
    net_.record({"initialize", AdPlace::video(), gameId, testMode, true});
    // Only the first valid call takes effect; a repeat changes neither the test mode nor the ready
    // time. A malformed identifier leaves the SDK uninitialized, so a later correct call still
    // works.
    if (!net_.videoSupported_ || net_.videoInitialized_) return;
    if (!adids::isVantroGameId(gameId)) {
      net_.world_.log().warning("Vantro Ads: \"" + gameId +
                                "\" is not a game identifier (7 digits); not initialized");
      return;
    }
    net_.videoInitialized_ = true;
    net_.videoTestMode_ = testMode;
    // Fixed at this moment: initialized at 10.0 s with a latency of 0.5 s, the video can be ready
    // from 10.5 s, even if the latency is changed meanwhile.
    net_.videoReadyAt_ = net_.now() + net_.latency_;
  }
  bool isReady(const std::string& placementId) override {
    net_.record({"is-ready", AdPlace::video(), placementId, false, true});
    return ready(placementId) && !net_.capped("video");
  }
  void show(const std::string& placementId) override {
    net_.record({"show", AdPlace::video(), placementId, false, true});
    if (!ready(placementId) || net_.fullScreen_ || net_.capped("video")) return;
    // The creative is drawn only after the checks pass, so refused shows do not advance the
    // rotation. The null owner means there is no interstitial to notify on a tap or close.
    net_.putUp(AdPlace::video(), net_.nextCreative(net_.videoTestMode_, true), nullptr);
  }

 private:
  // Fill and reachability are read at each call, so losing the network makes a ready video unready
  // at once, whereas a loaded banner or interstitial keeps its creative.
  bool ready(const std::string& placementId) const {
    return net_.videoInitialized_ && placementId == kVideoPlacement && net_.videoFill_ &&
           net_.reachable() && net_.now() + kClockSlack >= net_.videoReadyAt_;
  }
  OfflineAds& net_;
};

// --- The screen ---

class OfflineAds::Screen : public AdScreen {
 public:
  explicit Screen(OfflineAds& net) : net_(net) {}

  std::vector<ShownBanner> shownBanners() const override {
    std::vector<ShownBanner> out;
    for (const auto& b : net_.banners_)
      if (b->onScreen()) out.push_back({b->place(), adSizeDp(b->place().size), b->creative()});
    return out;
  }
  std::optional<ShownFullScreen> fullScreen() const override {
    if (!net_.fullScreen_) return std::nullopt;
    return ShownFullScreen{net_.fullScreen_->place, net_.fullScreen_->creative};
  }
  bool closeFullScreen() override {
    if (!net_.fullScreen_) return false;
    // The record is moved out and cleared before the suspension is lifted, so nothing that runs on
    // resuming finds the closed ad still up.
    FullScreen closing = std::move(*net_.fullScreen_);
    net_.fullScreen_.reset();
    net_.world_.setSuspended(World::Suspension::FullScreenAd, false);
    if (closing.interstitial) {
      std::shared_ptr<Interstitial> i = closing.interstitial;
      // Zero delay still defers the event to a later frameStarted instead of firing inside this
      // call. The captured pointer keeps the interstitial alive until then.
      net_.schedule(0, [i] { i->onAdClosed.invoke(); });
    } else {
      // The placement fetches its next video.
      net_.videoReadyAt_ = net_.now() + net_.latency_;
    }
    return true;
  }
  bool tap(const AdPlace& place) override {
    if (net_.fullScreen_) {
      if (!(net_.fullScreen_->place == place)) return false;
      net_.world_.device().openUrl(net_.fullScreen_->creative.url);
      // A tap leaves the ad up, and frameStarted does nothing while suspended, so this event waits
      // for the close and then arrives ahead of onAdClosed.
      if (std::shared_ptr<Interstitial> i = net_.fullScreen_->interstitial)
        net_.schedule(0, [i] { i->onAdLeavingApplication.invoke(); });
      return true;
    }
    // The latest view at that place is drawn on top.
    for (auto it = net_.banners_.rbegin(); it != net_.banners_.rend(); ++it) {
      const std::shared_ptr<Banner>& b = *it;
      if (!(b->place() == place) || !b->onScreen()) continue;
      net_.world_.device().openUrl(b->creative().url);
      std::shared_ptr<Banner> held = b;
      net_.schedule(0, [held] { held->onAdLeavingApplication.invoke(); });
      return true;
    }
    return false;
  }

 private:
  OfflineAds& net_;
};

// --- OfflineAds ---

OfflineAds::OfflineAds(World& world)
    : world_(world),
      display_(std::make_unique<Display>(*this)),
      video_(std::make_unique<Video>(*this)),
      screen_(std::make_unique<Screen>(*this)) {}

OfflineAds::~OfflineAds() = default;

DisplayAds& OfflineAds::display() {
  return *display_;
}
VideoAds& OfflineAds::video() {
  return *video_;
}
AdScreen& OfflineAds::screen() {
  return *screen_;
}

void OfflineAds::setLatency(float seconds) {
  // The negated test refuses NaN as well as negative values. Answers already scheduled keep their
  // due time.
  if (!(seconds >= 0)) throw std::invalid_argument("the ad latency must be 0 or more seconds");
  latency_ = seconds;
}

// Clearing the entries makes the broad switch win: after one place was set off, setFill(true)
// turns it on again.
void OfflineAds::setFill(bool fill) {
  fillAll_ = fill;
  fillByPlace_.clear();
}

// Updates the existing entry instead of adding a second, because fills returns the first match and
// would never reach a newer one.
void OfflineAds::setFill(const AdPlace& place, bool fill) {
  for (auto& [p, f] : fillByPlace_)
    if (p == place) {
      f = fill;
      return;
    }
  fillByPlace_.emplace_back(place, fill);
}

bool OfflineAds::fills(const AdPlace& place) const {
  for (const auto& [p, f] : fillByPlace_)
    if (p == place) return f;
  return fillAll_;
}

std::vector<AdCall> OfflineAds::takeCalls() {
  // The history is kept and only the taken_ mark moves: with 5 calls recorded and 3 taken, this
  // returns the last 2 and calls() still has all 5.
  std::vector<AdCall> out(calls_.begin() + static_cast<long>(taken_), calls_.end());
  taken_ = calls_.size();
  return out;
}

std::shared_ptr<BannerView> OfflineAds::latestBanner(const AdPlace& place) const {
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if ((*it)->place() == place) return *it;
  return nullptr;
}

std::string OfflineAds::unitAt(const AdPlace& place) const {
  // Interstitials are not in banners_, so they need their own branch. The video place matches no
  // banner and gives an empty string.
  if (place.kind == AdPlace::Kind::Interstitial)
    return latestInterstitial_ ? latestInterstitial_->unitId() : std::string();
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if ((*it)->place() == place) return (*it)->unitId();
  return {};
}

std::shared_ptr<InterstitialAd> OfflineAds::latestInterstitial() const {
  return latestInterstitial_;
}

void OfflineAds::frameStarted(World& world) {
  // Due work is not lost here: it stays in pending_ for the first frame after the World resumes.
  if (world.suspended()) return;
  const double t = now() + kClockSlack;
  // Take what is due first: answers and handlers may schedule more, which waits a frame.
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (Pending& p : pending_) (p.due <= t ? due : later).push_back(std::move(p));
  // Swapped before anything runs, so a handler that schedules more appends to pending_ and not to
  // the list being walked.
  pending_.swap(later);
  for (size_t i = 0; i < due.size(); ++i) {
    try {
      due[i].run();
    } catch (const std::exception& e) {
      // A failing subscriber must not take the frame down with it.
      world_.log().error(std::string("An ad event handler failed: ") + e.what());
    } catch (...) {
      world_.log().error("An ad event handler failed");
    }
    // A handler may have put a full-screen ad up: the rest waits, in order, until it closes.
    if (world.suspended()) {
      // Goes to the front, since these arose before anything the handlers have just scheduled. If
      // the second of five puts an ad up, i is 1 and the items at 2, 3 and 4 wait.
      pending_.insert(pending_.begin(),
                      std::make_move_iterator(due.begin() + static_cast<long>(i) + 1),
                      std::make_move_iterator(due.end()));
      return;
    }
  }
}

void OfflineAds::record(AdCall call) {
  calls_.push_back(std::move(call));
}

double OfflineAds::now() const {
  return world_.time().unscaledClock();
}

void OfflineAds::schedule(double delay, std::function<void()> run) {
  pending_.push_back({now() + delay, std::move(run)});
}

bool OfflineAds::reachable() const {
  return world_.device().networkReachability() != NetworkReachability::NotReachable;
}

// The order of the tests matters: the app identifier is dereferenced only once it is known to be
// set, and publishers are compared only for well-formed units. Test units skip that comparison, so
// they can be served under any publisher's app.
bool OfflineAds::serves(const std::string& unitId, const AdPlace& place) const {
  std::string problem;
  if (!displayAppId_)
    problem = "a request was made before initialize; it is not served";
  else if (!adids::isZeloUnitId(unitId))
    problem = "\"" + unitId +
              "\" is not an ad unit identifier (zelo-pub-, a 16-digit publisher number, / and 10 "
              "digits); it is not served";
  else if (!adids::isZeloTestUnit(unitId) &&
           adids::zeloPublisher(unitId) != adids::zeloPublisher(*displayAppId_))
    problem = "ad unit \"" + unitId + "\" belongs to another publisher than app \"" +
              *displayAppId_ + "\"; it is not served";
  if (!problem.empty()) {
    // A configuration mistake: say so, or it would look like an empty network for ever.
    world_.log().warning("Zelo Ads: " + problem);
    return false;
  }
  return reachable() && fills(place);
}

AdCreative OfflineAds::nextCreative(bool test, bool video) {
  const size_t n = sizeof(kHouseAds) / sizeof(kHouseAds[0]);
  // One counter serves banners, interstitials and videos alike: values 0 to 4 give the five ads in
  // turn and 5 gives the first again. Test ads leave the counter alone.
  AdCreative c = test ? testAd() : kHouseAds[nextCreative_++ % n];
  c.network = video ? kVideoNetwork : kDisplayNetwork;
  if (test && video) c.url = "https://vantro-video.example/test-ad";
  return c;
}

// Zero turns either rule off, and the first ad has no interval to wait for. With 60 s between ads
// and the last put up at 100 s, a call at 145 s is declined as 45 s ago, while one at 160 s
// passes.
bool OfflineAds::capped(const char* what) const {
  const FullScreenCap c = cap();
  const double t = now();
  std::string why;
  if (c.quietSeconds > 0 && t < c.quietSeconds) {
    why = "none in the first " + std::to_string(static_cast<int>(c.quietSeconds)) + " s";
  } else if (c.minSecondsBetween > 0 && lastFullScreenAt_ &&
             t - *lastFullScreenAt_ < c.minSecondsBetween) {
    why = "one per " + std::to_string(static_cast<int>(c.minSecondsBetween)) + " s, the last " +
          std::to_string(static_cast<int>(t - *lastFullScreenAt_)) + " s ago";
  } else {
    return false;
  }
  world_.log().info(std::string("Offline ads: ") + what + " declined by the frequency cap (" + why +
                    ")");
  return true;
}

void OfflineAds::putUp(const AdPlace& place, AdCreative creative,
                       std::shared_ptr<Interstitial> owner) {
  // The interval counts from when an ad goes up, not from its close, and interstitials and videos
  // share it.
  lastFullScreenAt_ = now();
  fullScreen_ = FullScreen{place, std::move(creative), std::move(owner)};
  world_.setSuspended(World::Suspension::FullScreenAd, true);
}

// The first call in a World without a platform adds the offline one, and later calls find it
// again. A different platform has to be added before that first call.
AdPlatform& adPlatform(World& world) {
  if (AdPlatform* p = world.findSystem<AdPlatform>()) return *p;
  return world.addSystem(std::make_unique<OfflineAds>(world));
}

}  // namespace engine
