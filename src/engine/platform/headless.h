// The headless platform: device services and audio control with no window and no sound
// device, used by the script console, by tests and underneath the windowed platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

// Network reachability as the operating system reports it: a local network when any
// interface other than loopback is up and has an address, otherwise none.
NetworkReachability systemNetworkReachability();

// True for an address the device may open: https, with a host.
[[nodiscard]] bool isOpenableUrl(const std::string& url);

class HeadlessDevice : public DeviceServices {
 public:
  explicit HeadlessDevice(Log& log) : log_(log) {}
  // Records the address instead of opening it (refusing anything but https).
  bool openUrl(const std::string& url) override;
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  // The override when one is set, else the operating system's answer.
  NetworkReachability networkReachability() override;
  void setNeverSleep(bool v) override { neverSleep_ = v; }
  bool neverSleep() const override { return neverSleep_; }
  // A clipboard of this run's own: what was set is read back.
  bool setClipboardText(const std::string& text) override {
    clipboard_ = text;
    return true;
  }
  std::string clipboardText() override { return clipboard_; }

  void overrideNetwork(std::optional<NetworkReachability> r) { override_ = r; }
  bool networkOverridden() const { return override_.has_value(); }
  const std::vector<std::string>& openedUrls() const { return opened_; }

 protected:
  Log& log_;

 private:
  bool quit_ = false;
  bool neverSleep_ = false;
  std::optional<NetworkReachability> override_;
  std::vector<std::string> opened_;
  std::string clipboard_;
};

// A real device (a window's, a browser's) that keeps a HeadlessDevice inside for the parts a
// script steers: the network override and the addresses opened.
class HoldsHeadlessDevice {
 public:
  virtual ~HoldsHeadlessDevice() = default;
  virtual HeadlessDevice& headless() = 0;
};

class HeadlessAudio : public AudioControl {
 public:
  void setPaused(bool p) override { paused_ = p; }
  bool paused() const override { return paused_; }

 private:
  bool paused_ = false;
};

}  // namespace engine
