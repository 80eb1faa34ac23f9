// The device services of a windowed run, on SDL. It keeps a HeadlessDevice inside for the
// parts a script steers (`network off`, the addresses opened) and adds the real effects:
//   openUrl       https addresses only (isOpenableUrl), handed to the system's browser through
//                 SDL_OpenURL; anything else is refused and logged.
//   setNeverSleep keeps the screen saver and display sleep away while true (SDL's screen saver
//                 switch); false lets the system dim and lock as usual.
//   quit          ends the main loop after the current frame.
//   clipboard     the system's (SDL's clipboard); the headless one inside keeps a copy, so a
//                 script run in a window reads back what the game copied.
// Needs SDL's video subsystem up (SdlWindow) for its whole life.
#pragma once

#include "engine/platform/headless.h"

namespace engine {

class SdlDevice : public DeviceServices, public HoldsHeadlessDevice {
 public:
  explicit SdlDevice(Log& log);
  bool openUrl(const std::string& url) override;
  void quit() override { headless_.quit(); }
  bool quitRequested() const override { return headless_.quitRequested(); }
  NetworkReachability networkReachability() override { return headless_.networkReachability(); }
  void setNeverSleep(bool neverSleep) override;
  bool neverSleep() const override { return headless_.neverSleep(); }
  bool setClipboardText(const std::string& text) override;
  std::string clipboardText() override;

  HeadlessDevice& headless() override { return headless_; }

 private:
  Log& log_;
  HeadlessDevice headless_;
};

}  // namespace engine
