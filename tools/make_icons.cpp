// Writes the game's icon (src/app/game_icon.h) as PNG files for the desktop's icon theme:
//   make_icons OUT_DIR NAME SIZE...
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each SIZE. Exit status 1 when a file cannot be
// written, 2 for bad arguments.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/game_icon.h"
#include "stb_image_write.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icons OUT_DIR NAME SIZE...\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end || size < 1 || size > 1024) {
      std::cerr << "make_icons: size '" << argv[i] << "' is not a whole number from 1 to 1024\n";
      return 2;
    }
    const int s = static_cast<int>(size);
    const std::filesystem::path dir = out / (std::to_string(s) + "x" + std::to_string(s)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / (name + ".png");
    if (!stbi_write_png(file.c_str(), s, s, 4, app::drawGameIcon(s).data(), s * 4)) {
      std::cerr << "make_icons: cannot write " << file.string() << "\n";
      return 1;
    }
  }
  return 0;
}
