// The UI's fonts: DejaVu Sans regular and bold (Debian's fonts-dejavu-core), baked into ImGui's
// atlas at a few pixel sizes so text of any size is drawn from a nearby size, not stretched.
//
// A missing font file is not fatal: the ImGui build we link aborts on a font it cannot open,
// so the files are checked first, and a missing one is replaced by ImGui's built-in font
// (plainer, but every label still shows), with a warning naming the file.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct UiFonts {
  struct Baked {
    float pixels;  // framebuffer pixels
    ImFont* font;
  };
  std::vector<Baked> regular, bold;  // ascending sizes
  bool fromFiles = false;            // false: the built-in stand-in

  // The font to draw text of `pixels` framebuffer pixels with: the smallest baked size at least
  // that large, else the largest.
  ImFont* pick(float pixels, bool wantBold) const;
};

// The regular and bold files, overridable (tests of the fallback) with $FOURCORNERS_FONT_DIR.
std::string uiFontPath(bool bold);

// Adds the fonts to `atlas` for a UI drawn at `scale` framebuffer pixels per reference pixel;
// what is missing goes to `warnings`.
UiFonts addUiFonts(ImFontAtlas& atlas, float scale, std::vector<std::string>& warnings);

// A font atlas with its glyphs already rasterised.
struct UiFontAtlas {
  std::unique_ptr<ImFontAtlas> atlas;
  UiFonts fonts;
  float scale = 1;
  std::vector<std::string> warnings;  // for the caller to log on the main thread
};
// Builds the atlas for `scale`, with its RGBA pixels ready for upload. Uses no ImGui context,
// so it may run on another thread while none exists (the app builds it while the window opens).
UiFontAtlas buildUiFontAtlas(float scale);

}  // namespace engine
