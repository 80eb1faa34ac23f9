// What the renderer spends per pixel, the player's choice of it, and the frame-time governor
// that picks it when the choice is "auto". Nothing here calls GL, so all of it is testable
// without a context.
//
// A software GL driver (Mesa's llvmpipe, as under Xvfb or on a machine without a GPU) shades
// every pixel on the CPU: multisampling costs several times the rest of the frame there, and
// anisotropic filtering makes a frame take seconds, so no setting turns that on for such a
// driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How a shadow's edge is read from the shadow map, cheapest first.
enum class ShadowFilter : uint8_t {
  Hard,    // one raw depth read: edges stair-stepped at the map's texels
  Smooth,  // one depth-compared bilinear read (the GL filters four texels): edges one texel soft
  Soft,    // four such reads: edges about four texels soft
};

struct RenderQuality {
  int multisamples = 4;    // samples per pixel of the 3D scene; 0 for none
  bool anisotropy = true;  // sharper ground at grazing angles
  bool trilinear = true;   // blends between mipmap levels
  ShadowFilter shadows = ShadowFilter::Soft;
  // The 3D scene's resolution as a share of the window's (the UI is always drawn at full
  // resolution); below 1 the scene is stretched smoothly to the window.
  float renderScale = 1;
  int shadowMapSize = 2048;  // texels on a side
  // Jagged edges smoothed after the scene is drawn (a pass over the picture that blends along
  // the edges it finds), where there is no multisampling to do it; the UI is drawn after it.
  bool antiAliasing = true;

  static RenderQuality full() { return {}; }
  static RenderQuality medium() { return {0, false, true, ShadowFilter::Soft, 0.9f, 2048, true}; }
  // Edge smoothing is left out here: on a software rasteriser its reads of the picture, at the
  // window's full resolution, cost more than half the rest of the frame again. The filtered
  // shadow read costs no more than the raw one.
  static RenderQuality light() {
    return {0, false, false, ShadowFilter::Smooth, 0.75f, 1024, false};
  }
  // The same with what the driver would render in software at ruinous cost left out.
  RenderQuality forDriver(bool softwareRasteriser) const;
  std::string describe() const;
  bool operator==(const RenderQuality&) const = default;
};

// Whether the GL_RENDERER string names a driver that rasterises on the CPU.
bool isSoftwareRasteriser(const std::string& glRenderer);

// The player's choice (the "quality" setting): a fixed tier, or "auto" for the governor.
enum class QualityChoice { Auto, Light, Medium, Full };
std::optional<QualityChoice> parseQualityChoice(std::string_view text);  // "auto", "light", ...
const char* qualityChoiceName(QualityChoice choice);
const std::vector<std::string>& qualityChoiceNames();  // in order: auto, light, medium, full
RenderQuality qualityOfTier(QualityChoice tier);       // Auto gives the governor's start

// Holds the frame rate of the display by stepping the quality along a ladder, from a rough
// last resort below the light tier up to the full tier: render scale first, then the shadow
// map's size and filtering, then texture filtering and multisampling.
//
// It is fed the time each frame took to make (seconds of wall time from the start of the
// frame until it was handed to the display, waiting for the display left out). Frames are
// judged in windows of kWindow: a window whose median runs over the frame budget (plus a
// little slack) steps down at once; one whose slowest tenth stays well under the budget counts
// as room, and only after kRoomWindows such windows in a row does it step up. A level it had
// to leave for being too slow must then show room for twice as long before it is tried again,
// so it settles instead of flickering between two levels. The first windows after a change are
// not judged, since a change costs a frame or two of its own (a new framebuffer, a shader).
class QualityGovernor {
 public:
  static constexpr int kWindow = 30;      // frames per judgement
  static constexpr int kRoomWindows = 4;  // windows of room before stepping up
  static constexpr int kSettleFrames = 10;
  // The longest wait before a level that failed is tried again (about two minutes at 60 fps).
  static constexpr int kMostRoomWindows = 256;

  // `refreshHz`: the display's rate (60 when unknown). The ladder starts at the light tier.
  explicit QualityGovernor(double refreshHz, bool softwareRasteriser);

  // Takes one frame's time; true when the level changed (quality() has the new one).
  bool frameTook(double seconds);

  const RenderQuality& quality() const { return ladder_[static_cast<size_t>(level_)]; }
  int level() const { return level_; }
  int levels() const { return static_cast<int>(ladder_.size()); }
  // The name of the fixed tier the current level is, or the nearest tier below it.
  const char* tierName() const;
  double budgetSeconds() const { return budget_; }

 private:
  void change(int level);

  std::vector<RenderQuality> ladder_;
  std::vector<int> roomNeeded_;  // windows of room before trying each level (doubles on failure)
  double budget_;
  int level_ = 0;
  int settle_ = 0;
  int roomWindows_ = 0;
  std::vector<double> window_;
};

}  // namespace engine
