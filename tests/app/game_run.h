// Helpers for the tests that start the game's binary in a window under Xvfb: running it, and
// reading back the PNG it saved with the layout boxes of the scene it showed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace app_testing {

extern const std::string kSource;  // the source tree, where the game runs from

struct GameRun {
  int status;
  std::string err;
};

// Runs the game with `args` under an Xvfb of its own (1280x720, tests/support/with_xvfb.sh), with `env` before it; `inXvfb` runs
// first in the same X session (xdotool). Under AddressSanitizer the leak check is off for these
// runs (memory errors are still caught): Mesa's GL driver and SDL's D-Bus connection leave
// allocations at exit, and the driver is unloaded before the check runs, so its frames have no
// module name a suppression could match. The engine's own code is leak-checked by the headless
// and unit tests.
GameRun runGame(const std::string& env, const std::string& args, const std::string& inXvfb = "");

// A screenshot read back as RGB.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  explicit Picture(const std::string& file);
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
  // Pixels in [x0, x1) x [y0, y1) (window pixels, y down) that `match`.
  template <typename F>
  int count(int x0, int y0, int x1, int y1, F match) const {
    int c = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) c += match(at(x, y)) ? 1 : 0;
    return c;
  }
  // How many distinct colours (5 bits a channel) and how widely the brightness spreads.
  int colours() const;
  double brightnessSpread() const;
};

// A layout box in window pixels at 1280 x 720, y down.
struct Box {
  int x0, y0, x1, y1;
  int area() const { return (x1 - x0) * (y1 - y0); }
};
// The box of the UI object at `path` in scene `scene` (a name under data/scenes, or a file).
Box layout(const std::string& scene, const std::string& path);

// A pixel within `tolerance` of `colour` in every channel.
bool near(const unsigned char* p, engine::Color colour, int tolerance = 40);

}  // namespace app_testing
