// An on/off setting that a driving aid reads every frame. The store is asked again only when
// one of its values may have changed (Settings::changes), so a frame that changes nothing costs
// no lookup by name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/settings/settings.h"

namespace engine {

class SettingSwitch {
 public:
  explicit SettingSwitch(const char* name) : name_(name) {}

  // The Bool setting's value in `settings` (which must define it).
  bool on(const Settings& settings) {
    if (&settings != readFrom_ || settings.changes() != readAt_) {
      value_ = settings.getBool(name_);
      readFrom_ = &settings;
      readAt_ = settings.changes();
    }
    return value_;
  }

 private:
  std::string name_;
  const Settings* readFrom_ = nullptr;
  uint64_t readAt_ = 0;
  bool value_ = false;
};

}  // namespace engine
