// The GL driver's warm-up starts only where the window will be on an X11 display, and lets go
// whatever happens on the way: a display that cannot be reached must not keep the game from
// starting (a hang here would hold up every windowed start).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "engine/platform/gl_driver_warm_up.h"

namespace {

// Sets the environment of one case and puts the previous one back afterwards.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct Case {
  const char* what;
  std::map<std::string, std::optional<std::string>> env;
  bool starts;
};

TEST(GlDriverWarmUp, StartsOnlyForAnX11WindowAndAlwaysFinishes) {
  // ":9999" names a display no server listens on: the thread starts, fails to connect and ends.
  const std::optional<std::string> none;
  const Case cases[] = {
      {"no display", {{"DISPLAY", none}, {"WAYLAND_DISPLAY", none}}, false},
      {"an X11 display",
       {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", none}, {"SDL_VIDEODRIVER", none}},
       true},
      {"x11 asked for in a Wayland session",
       {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", "x11"}},
       true},
      {"a Wayland session",
       {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", none}},
       false},
      {"another video driver",
       {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", none}, {"SDL_VIDEODRIVER", "offscreen"}},
       false},
      {"EGL forced on X11",
       {{"DISPLAY", ":9999"}, {"SDL_VIDEODRIVER", none}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env(c.env);
    engine::GlDriverWarmUp warmUp;
    EXPECT_EQ(warmUp.started(), c.starts);
  }  // each destructor returning is the other half of the check
}

}  // namespace
