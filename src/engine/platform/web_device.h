// The browser build's device services: addresses open in a new tab (https only, as on every
// platform), and the network is what the browser reports (navigator.onLine).
#pragma once

#include "engine/platform/sdl_device.h"

namespace engine {

class WebDevice : public SdlDevice {
 public:
  using SdlDevice::SdlDevice;
  bool openUrl(const std::string& url) override;
  NetworkReachability networkReachability() override;
};

}  // namespace engine
