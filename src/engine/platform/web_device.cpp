#include "engine/platform/web_device.h"

#include <emscripten.h>

namespace engine {

bool WebDevice::openUrl(const std::string& url) {
  // The headless checks refuse anything but https and record the address.
  if (!headless().openUrl(url)) return false;
  // A new tab that cannot reach back into the game's page. (With "noopener" the browser
  // returns no handle, so whether a pop-up blocker stopped it cannot be told.)
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

bool WebDevice::setClipboardText(const std::string& text) {
  headless().setClipboardText(text);
  EM_ASM(
      {
        if (navigator.clipboard && navigator.clipboard.writeText)
          navigator.clipboard.writeText(UTF8ToString($0)).catch(function() {});
      },
      text.c_str());
  return true;
}

NetworkReachability WebDevice::networkReachability() {
  if (headless().networkOverridden()) return headless().networkReachability();
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? NetworkReachability::ViaLocalNetwork
                                                           : NetworkReachability::NotReachable;
}

}  // namespace engine
