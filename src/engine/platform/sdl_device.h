// The device services of a windowed run, on SDL. It is a HeadlessDevice underneath, so a
// script can still switch the network off (`network off`) and see which addresses were opened.
//   openUrl       https addresses only (isOpenableUrl), handed to the system's browser through
//                 SDL_OpenURL; anything else is refused and logged.
//   setNeverSleep keeps the screen saver and display sleep away while true (SDL's screen saver
//                 switch); false lets the system dim and lock as usual.
//   quit          ends the main loop after the current frame.
// Needs SDL's video subsystem up (SdlWindow) for its whole life.
#pragma once

#include "engine/platform/headless.h"

namespace engine {

class SdlDevice : public HeadlessDevice {
 public:
  explicit SdlDevice(Log& log);
  bool openUrl(const std::string& url) override;
  void setNeverSleep(bool neverSleep) override;
};

}  // namespace engine
