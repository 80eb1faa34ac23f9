// What the engine asks of the platform beyond drawing: device and app services and the global
// audio pause. Each has a headless implementation
// (engine/platform/headless.h) that the script console and tests use; the windowed platform
// replaces them with real ones.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalNetwork };

const char* reachabilityName(NetworkReachability r);

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;
  // Asks the system to open a web address. Only https addresses are opened; anything else is
  // refused and logged by the implementation. Returns whether it was handed on.
  virtual bool openUrl(const std::string& url) = 0;
  // Ends the app after the current frame.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  virtual NetworkReachability networkReachability() = 0;
  // Keeps the display from dimming or locking while the app runs.
  virtual void setNeverSleep(bool neverSleep) = 0;
  virtual bool neverSleep() const = 0;
  // The clipboard, as text (UTF-8): what the player can paste elsewhere, and what they copied
  // from elsewhere ("" when it holds no text). Setting returns whether the text was taken.
  virtual bool setClipboardText(const std::string& text) = 0;
  virtual std::string clipboardText() = 0;
};

// One global pause switch for all game audio; it holds across scenes until changed.
class AudioControl {
 public:
  virtual ~AudioControl() = default;
  virtual void setPaused(bool paused) = 0;
  virtual bool paused() const = 0;
};


}  // namespace engine
