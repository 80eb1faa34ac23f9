/*
 * Lets a script steer and inspect the ads: each command or query finds the World's ad platform,
 * turns slot names into places through one table, and acts. Closing, tapping and listing go
 * through AdScreen, so they work on whichever platform is present; the rest need the OfflineAds
 * switches and raise ConsoleError elsewhere. A close or tap that finds no such ad raises
 * ExpectationFailed instead. Registering the commands also replaces an offline platform's
 * publisher cap.
 */
#include "engine/ads/ads_console.h"

#include "engine/ads/offline_ads.h"
#include "engine/automation/console.h"

namespace engine {
namespace {

struct NamedSlot {
  const char* name;
  AdPlace place;
};

// The game's ad slots by the place each takes on screen, in the order the game lists them.
// The level banner is the game's only bottom-right standard banner.
const NamedSlot kSlots[] = {
    {"top-left-banner", AdPlace::banner(AdSize::Banner, AdCorner::TopLeft)},
    {"bottom-left-banner", AdPlace::banner(AdSize::Banner, AdCorner::BottomLeft)},
    {"top-right-banner", AdPlace::banner(AdSize::Banner, AdCorner::TopRight)},
    {"left-rectangle", AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomLeft)},
    {"right-rectangle", AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight)},
    {"level-banner", AdPlace::banner(AdSize::Banner, AdCorner::BottomRight)},
    {"interstitial", AdPlace::interstitial()},
    {"video", AdPlace::video()},
};

std::string slotNames() {
  std::string s;
  for (const NamedSlot& n : kSlots) s += (s.empty() ? "" : ", ") + std::string(n.name);
  return s;
}

AdPlace slotArg(const std::string& word) {
  if (auto p = adSlotNamed(word)) return *p;
  throw ConsoleError("unknown ad slot '" + word + "' (slots: " + slotNames() + ")");
}

// The cast succeeds only when the World's platform is the offline one; otherwise the script gets
// an error rather than a switch that silently does nothing.
OfflineAds& offline(Console& c) {
  if (auto* o = dynamic_cast<OfflineAds*>(&adPlatform(c.world()))) return *o;
  throw ConsoleError("this platform's ads are real ones and cannot be scripted");
}

std::string joinOrNone(const std::vector<std::string>& items) {
  if (items.empty()) return "none";
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

void adsCommand(Console& c, const Console::Args& a) {
  const std::string& sub = a[0];
  // Both limits count the subcommand itself: `ads fill on level-banner` passes three words, the
  // most that fill takes.
  auto arity = [&](size_t lo, size_t hi, const char* form) {
    if (a.size() < lo || a.size() > hi) throw ConsoleError(std::string("expected: ") + form);
  };
  if (sub == "fill") {
    arity(2, 3, "ads fill on|off [SLOT]");
    bool on = Console::parseOnOff(a[1]);
    if (a.size() == 2) {
      offline(c).setFill(on);
    } else {
      AdPlace p = slotArg(a[2]);
      // The video's fill is a separate switch, the one Video::ready reads; a per-place entry would
      // not affect it.
      if (p.kind == AdPlace::Kind::Video)
        offline(c).setVideoFill(on);
      else
        offline(c).setFill(p, on);
    }
  } else if (sub == "latency") {
    arity(2, 2, "ads latency SECONDS");
    float s = Console::parseFloat(a[1], "the ad latency");
    if (s < 0 || s > 600) throw ConsoleError("the ad latency must be 0 to 600 seconds");
    offline(c).setLatency(s);
  } else if (sub == "cap") {
    arity(2, 2, "ads cap SECONDS|off");
    // Stays empty for `off`. An empty script cap still overrides the publisher's, so `off` means
    // uncapped, not back to the publisher's cap.
    FullScreenCap cap;
    if (a[1] != "off") {
      const float s = Console::parseFloat(a[1], "the full-screen cap");
      if (s <= 0 || s > 3600) throw ConsoleError("the full-screen cap must be 0 to 3600 seconds, or off");
      cap.minSecondsBetween = s;
    }
    offline(c).setScriptCap(cap);
  } else if (sub == "video") {
    arity(2, 2, "ads video on|off");
    offline(c).setVideoFill(Console::parseOnOff(a[1]));
  } else if (sub == "close") {
    arity(1, 1, "ads close");
    if (!adPlatform(c.world()).screen().closeFullScreen())
      throw ExpectationFailed("a full-screen ad to be shown, got none");
  } else if (sub == "tap") {
    arity(2, 2, "ads tap SLOT");
    AdPlace p = slotArg(a[1]);
    AdScreen& screen = adPlatform(c.world()).screen();
    if (!screen.tap(p)) {
      // A banner under a full-screen ad cannot be tapped, so the message names what covers it; a
      // missing full-screen ad is simply not shown.
      auto full = screen.fullScreen();
      throw ExpectationFailed("ad " + a[1] + " to be shown, got " +
                              (full && !p.fullScreen() ? "covered by " + adSlotName(full->place)
                                                       : std::string("not shown")));
    }
  } else {
    throw ConsoleError("unknown ads command '" + sub + "' (fill, latency, video, close, tap)");
  }
}

}  // namespace

// Unlisted places get a name too: a medium rectangle at the top left gives top-left-rectangle,
// which adSlotNamed does not accept back.
std::string adSlotName(const AdPlace& place) {
  for (const NamedSlot& n : kSlots)
    if (n.place == place) return n.name;
  // A place the game does not use: named after its corner and size.
  return std::string(cornerName(place.corner)) +
         (place.size == AdSize::Banner ? "-banner" : "-rectangle");
}

std::optional<AdPlace> adSlotNamed(const std::string& name) {
  for (const NamedSlot& n : kSlots)
    if (name == n.name) return n.place;
  return std::nullopt;
}

void addAdsConsoleCommands(Console& console) {
  // A script's networks start uncapped, as they start reachable: a script decides when ads
  // show; `ads cap` puts a cap back.
  if (auto* o = dynamic_cast<OfflineAds*>(&adPlatform(console.world()))) o->setScriptCap({});
  // adsCommand reads its first word unchecked, so at least one must be required here.
  console.addCommand("ads", 1, 3, adsCommand);
  console.addQuery("ads", 0, [](Console& c, const Console::Args&) {
    AdScreen& screen = adPlatform(c.world()).screen();
    std::vector<ShownBanner> banners = screen.shownBanners();
    std::optional<ShownFullScreen> full = screen.fullScreen();
    std::vector<std::string> shown;
    // Walking the table fixes the output order and names a slot once even when two views share its
    // place. Banners under a full-screen ad are still listed.
    for (const NamedSlot& n : kSlots) {
      bool on = full && full->place == n.place;
      for (const ShownBanner& b : banners) on = on || b.place == n.place;
      if (on) shown.push_back(n.name);
    }
    return joinOrNone(shown);
  });
  console.addQuery("ads-initialized", 0, [](Console& c, const Console::Args&) {
    return std::string(offline(c).displayInitialized() ? "true" : "false");
  });
  // Reading consumes the calls: a second query with no SDK call in between gives none. A call
  // without a place prints as display, so the two SDKs' starts read `initialize display` and
  // `initialize video`.
  console.addQuery("ad-calls", 0, [](Console& c, const Console::Args&) {
    std::vector<std::string> calls;
    for (const AdCall& call : offline(c).takeCalls())
      calls.push_back(call.verb + " " + (call.place ? adSlotName(*call.place) : "display"));
    return joinOrNone(calls);
  });
  console.addQuery("ad-unit", 1, [](Console& c, const Console::Args& a) {
    std::string unit = offline(c).unitAt(slotArg(a[0]));
    return unit.empty() ? std::string("none") : unit;
  });
}

}  // namespace engine
