/*
 * Starts the game through the shell and turns what it leaves behind into values a test can
 * compare: exit status and stderr text, decoded screenshot pixels, and layout boxes computed
 * in-process from the same scene. Boxes and pixels share top-left-origin coordinates, so a box can
 * bound a pixel count.
 */
#include "app/game_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "stb_image.h"
#include "support/test_world.h"

namespace app_testing {

const std::string kSource = FC_SOURCE_DIR;

GameRun runGame(const std::string& env, const std::string& args, const std::string& inXvfb) {
  // Shared by every call, with a numbered stderr file for each run.
  static testing_support::TempDir dir;
  static int n = 0;
  const std::string err = (dir.path() / ("err" + std::to_string(++n))).string();
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The leak option comes after the inherited ones because the last setting wins.
  const std::string game = "env ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                           ":detect_leaks=0 " + env + " " + FC_GAME_EXE + " " + args;
  // This text lands inside single quotes, so no argument may contain one; the inner sh expands
  // variables such as $!.
  const std::string inner = inXvfb.empty() ? game : inXvfb + "; " + game;
  const std::string command =
      "cd " + kSource + " && tests/support/with_xvfb.sh sh -c '" + inner + "' 2>" + err;
  int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

Picture::Picture(const std::string& file) {
  int n = 0;
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (data) rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
  stbi_image_free(data);
}

int Picture::colours() const {
  std::set<int> seen;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    seen.insert((rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | rgb[i + 2] >> 3);
  return static_cast<int>(seen.size());
}

double Picture::brightnessSpread() const {
  double sum = 0, sum2 = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    double l = 0.3 * rgb[i] + 0.59 * rgb[i + 1] + 0.11 * rgb[i + 2];
    sum += l, sum2 += l * l;
  }
  // An empty picture divides by 1 and yields 0.
  const double n = std::max<double>(1, static_cast<double>(rgb.size() / 3));
  // Standard deviation: half black, half white gives 127.5. Rounding could push the variance below
  // zero, hence the clamp.
  return std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
}

Box layout(const std::string& scene, const std::string& path) {
  testing_support::TestWorld t;
  std::string name = scene;
  if (scene.find('/') != std::string::npos) name = t.scenes().addSceneFile(scene);
  t.world().buildSceneNow(name);
  engine::UiBox b = engine::layoutBox(t.object(path), {1280, 720});
  // Flips y: y 600 with height 100 becomes rows 20 to 120.
  return {static_cast<int>(b.x), static_cast<int>(720 - b.y - b.h), static_cast<int>(b.x + b.w),
          static_cast<int>(720 - b.y)};
}

bool near(const unsigned char* p, engine::Color c, int tolerance) {
  auto channel = [&](unsigned char v, float want) {
    // 0.659 scales to 168, so tolerance 40 accepts 128 to 208.
    return std::abs(static_cast<int>(v) - static_cast<int>(std::lround(want * 255))) <= tolerance;
  };
  return channel(p[0], c.r) && channel(p[1], c.g) && channel(p[2], c.b);
}

}  // namespace app_testing
