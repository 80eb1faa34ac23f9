// What the two ad SDKs, their offline stand-ins and the drawing layer say about ads: the
// banner sizes, the screen corners, the place an ad takes on screen, the request a load
// carries and the offline creatives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace engine {

enum class AdCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The display-ad SDK's two standard banner sizes.
enum class AdSize {
  Banner,           // 320 x 50
  MediumRectangle,  // 300 x 250
};

// A size in density-independent pixels (160 to the inch); the drawing layer scales it by the
// screen's density.
struct AdSizeDp {
  int width = 0;
  int height = 0;
  bool operator==(const AdSizeDp&) const = default;
};
AdSizeDp adSizeDp(AdSize size);

const char* cornerName(AdCorner corner);  // "top-left", "top-right", "bottom-left", "bottom-right"

// Where an ad appears: a banner view of a size at a corner, or one of the two full-screen
// kinds (which cover the whole screen and have no size or corner). Built through the
// factories, so two places compare equal exactly when they are the same place.
struct AdPlace {
  enum class Kind { BannerView, Interstitial, Video };
  Kind kind = Kind::BannerView;
  AdSize size = AdSize::Banner;
  AdCorner corner = AdCorner::TopLeft;

  static AdPlace banner(AdSize size, AdCorner corner) { return {Kind::BannerView, size, corner}; }
  static AdPlace interstitial() { return {Kind::Interstitial, AdSize::Banner, AdCorner::TopLeft}; }
  static AdPlace video() { return {Kind::Video, AdSize::Banner, AdCorner::TopLeft}; }
  bool fullScreen() const { return kind != Kind::BannerView; }
  bool operator==(const AdPlace&) const = default;
};

// The targeting a load may carry. The game always sends the empty request (nothing set).
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;
  std::string birthday;  // "YYYY-MM-DD"
  std::string gender;
  std::map<std::string, std::string> extras;
  bool empty() const {
    return keywords.empty() && testDevices.empty() && birthday.empty() && gender.empty() &&
           extras.empty();
  }
};

// What a served ad shows and where a tap on it leads.
struct AdCreative {
  std::string advertiser;
  std::string headline;
  std::string url;      // https; opened when the player taps the ad
  bool test = false;    // served for a published test identifier: drawn marked as a test ad
  std::string network;  // the ad network that served it, named in the ad's corner
  std::string action;   // the text of the ad's call-to-action button ("Shop now")
  Color accent{0.2f, 0.4f, 0.8f, 1};  // the advertiser's colour
  std::string icon;  // the advertiser's mark: a UI icon name (engine/ui/ui_icons.h)
};

}  // namespace engine
