#include "engine/platform/headless.h"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace engine {

NetworkReachability systemNetworkReachability() {
#ifdef __EMSCRIPTEN__
  // A page sees no interfaces; the browser's own answer is the web device's (web_device.h).
  return NetworkReachability::NotReachable;
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
      up = true;
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ViaLocalNetwork : NetworkReachability::NotReachable;
#endif
}

bool isOpenableUrl(const std::string& url) {
  const std::string scheme = "https://";
  if (url.rfind(scheme, 0) != 0 || url.size() == scheme.size()) return false;
  // No whitespace or control characters: the address goes to another program.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return url[scheme.size()] != '/';
}

bool HeadlessDevice::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log_.warning("Refused to open \"" + url + "\": only https addresses are opened");
    return false;
  }
  opened_.push_back(url);
  return true;
}

NetworkReachability HeadlessDevice::networkReachability() {
  return override_ ? *override_ : systemNetworkReachability();
}

}  // namespace engine
