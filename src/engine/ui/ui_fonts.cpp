#include "engine/ui/ui_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

// Reference-pixel sizes baked; labels between them are drawn from the next size up.
constexpr float kSizes[] = {18, 30, 48, 76};

bool readable(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char c;
  return f && f.read(&c, 1);
}

}  // namespace

ImFont* UiFonts::pick(float pixels, bool wantBold) const {
  const auto& list = wantBold && !bold.empty() ? bold : regular;
  for (const Baked& b : list)
    if (b.pixels >= pixels) return b.font;
  return list.back().font;
}

std::string uiFontPath(bool bold) {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  if (const char* env = std::getenv("FOURCORNERS_FONT_DIR"); env && *env) dir = env;
  return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

UiFonts addUiFonts(ImFontAtlas& atlas, float scale, std::vector<std::string>& warnings) {
  UiFonts fonts;
  const std::string regularPath = uiFontPath(false), boldPath = uiFontPath(true);
  const bool haveRegular = readable(regularPath), haveBold = readable(boldPath);
  if (!haveRegular)
    warnings.push_back("UI font " + regularPath +
                       " is missing (Debian package fonts-dejavu-core); using the built-in font");
  else if (!haveBold)
    warnings.push_back("UI font " + boldPath + " is missing; bold labels use the regular font");
  fonts.fromFiles = haveRegular;
  scale = std::clamp(scale, 0.25f, 4.0f);
  for (float size : kSizes) {
    const float px = std::max(8.0f, std::round(size * scale));
    ImFontConfig cfg;
    // Small sizes gain from horizontal oversampling; large ones are sharp without and bake
    // much faster.
    cfg.OversampleH = px < 28 ? 2 : 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    if (haveRegular) {
      fonts.regular.push_back({px, atlas.AddFontFromFileTTF(regularPath.c_str(), px, &cfg)});
      if (haveBold)
        fonts.bold.push_back({px, atlas.AddFontFromFileTTF(boldPath.c_str(), px, &cfg)});
    } else {
      cfg.SizePixels = px;
      fonts.regular.push_back({px, atlas.AddFontDefault(&cfg)});
    }
  }
  return fonts;
}

UiFontAtlas buildUiFontAtlas(float scale) {
  UiFontAtlas a;
  a.atlas = std::make_unique<ImFontAtlas>();
  a.scale = scale;
  a.fonts = addUiFonts(*a.atlas, scale, a.warnings);
  a.atlas->Build();
  // The GL backend uploads the glyphs as RGBA; widened here, the megabytes are written on this
  // thread rather than in the first frame.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  a.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
  return a;
}

}  // namespace engine
