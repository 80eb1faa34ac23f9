#include "engine/platform/sdl_device.h"

#include <SDL.h>

namespace engine {

SdlDevice::SdlDevice(Log& log) : log_(log), headless_(log) {
  // The window is opened with the screen saver allowed; this matches the default of false.
  SDL_EnableScreenSaver();
}

bool SdlDevice::openUrl(const std::string& url) {
  // The headless checks refuse anything but https and record the address.
  if (!headless_.openUrl(url)) return false;
  if (SDL_OpenURL(url.c_str()) != 0) {
    log_.warning("Could not open \"" + url + "\": " + SDL_GetError());
    return false;
  }
  return true;
}

bool SdlDevice::setClipboardText(const std::string& text) {
  headless_.setClipboardText(text);
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    log_.warning(std::string("Could not copy to the clipboard: ") + SDL_GetError());
    return false;
  }
  return true;
}

std::string SdlDevice::clipboardText() {
  if (!SDL_HasClipboardText()) return headless_.clipboardText();
  char* text = SDL_GetClipboardText();
  std::string copy = text ? text : "";
  SDL_free(text);
  return copy;
}

void SdlDevice::setNeverSleep(bool neverSleep) {
  headless_.setNeverSleep(neverSleep);
  if (neverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace engine
