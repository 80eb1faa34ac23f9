// The browser build's device services: addresses open in a new tab (https only, as on every
// platform), and the network is what the browser reports (navigator.onLine). Copied text also
// goes to the page's clipboard (navigator.clipboard, where the page may write it); reading the
// page's clipboard needs a permission prompt, so a paste comes through the text field (Ctrl+V
// types it) and the clipboard reads back what the game itself copied.
#pragma once

#include "engine/platform/sdl_device.h"

namespace engine {

class WebDevice : public SdlDevice {
 public:
  using SdlDevice::SdlDevice;
  bool openUrl(const std::string& url) override;
  NetworkReachability networkReachability() override;
  bool setClipboardText(const std::string& text) override;
  std::string clipboardText() override { return headless().clipboardText(); }
};

}  // namespace engine
