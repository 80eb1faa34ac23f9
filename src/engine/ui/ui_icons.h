// Procedural pictures for Image::shape, drawn with ImGui's draw list in one colour, fitted to
// the largest square centred in the box:
//   "lock", "arrow-left", "arrow-right", "arrow-up", "arrow-down", "pause", "play", "gear",
//   "steering-wheel", "pedal" (accelerator), "pedal-brake", "home", "restart", "star",
//   "check", "close", "sound-on", "sound-off".
// (The plain shapes "", "rounded", "circle" and "ring" are the painter's own.)
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

const std::vector<std::string>& uiIconNames();
bool isUiIcon(std::string_view name);
// Draws icon `name` in the box [min, max] (framebuffer pixels); `shade` is used for details
// drawn over the icon (a keyhole, pedal grooves). Returns false for an unknown name.
bool drawUiIcon(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color,
                ImU32 shade);

}  // namespace engine
