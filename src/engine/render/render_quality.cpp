/*
 * Names, parses and describes the quality tiers, and moves along a ladder of settings by measured
 * frame times. The governor gathers frame times into a window, sorts it once it is full, and then
 * stays, drops one rung or climbs one. Its moves go through change(), which starts a pause and an
 * empty window, so a rung is judged on its own frames alone. Light, medium and full sit on rungs
 * 2, 4 and 6 of the ladder.
 */
#include "engine/render/render_quality.h"

#include <algorithm>

namespace engine {

RenderQuality RenderQuality::forDriver(bool softwareRasteriser) const {
  RenderQuality q = *this;
  if (softwareRasteriser) q.anisotropy = false;
  return q;
}

std::string RenderQuality::describe() const {
  std::string s = multisamples > 0 ? std::to_string(multisamples) + "x multisampling"
                 : antiAliasing    ? std::string("no multisampling (edges smoothed)")
                                   : std::string("no multisampling");
  s += anisotropy ? ", anisotropic" : ",";
  s += trilinear ? " trilinear" : " bilinear";
  s += " filtering, ";
  s += shadows == ShadowFilter::Soft     ? "soft shadows"
       : shadows == ShadowFilter::Smooth ? "smooth-edged shadows"
                                         : "hard-edged shadows";
  s += ", " + std::to_string(shadowMapSize) + " shadow map";
  if (renderScale < 1) s += ", 3D at " + std::to_string(static_cast<int>(renderScale * 100)) + "%";
  return s;
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (glRenderer.find(software) != std::string::npos) return true;
  return false;
}

const std::vector<std::string>& qualityChoiceNames() {
  static const std::vector<std::string> names{"auto", "light", "medium", "full"};
  return names;
}

// A name's index is cast straight to the enum, so the name list and QualityChoice must keep the
// same order: "light" is index 1 and Light is 1. The match is exact; other text gives nullopt.
std::optional<QualityChoice> parseQualityChoice(std::string_view text) {
  const auto& names = qualityChoiceNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (text == names[i]) return static_cast<QualityChoice>(i);
  return std::nullopt;
}

const char* qualityChoiceName(QualityChoice choice) {
  return qualityChoiceNames()[static_cast<size_t>(choice)].c_str();
}

RenderQuality qualityOfTier(QualityChoice tier) {
  switch (tier) {
    case QualityChoice::Full:
      return RenderQuality::full();
    case QualityChoice::Medium:
      return RenderQuality::medium();
    case QualityChoice::Light:
    case QualityChoice::Auto:
      break;
  }
  return RenderQuality::light();
}

namespace {

// From a last resort for a very slow machine up to the full tier; the fixed tiers are rungs.
constexpr int kLightRung = 2, kMediumRung = 4, kFullRung = 6;

std::vector<RenderQuality> ladder(bool software) {
  using F = ShadowFilter;
  std::vector<RenderQuality> l{
      {0, false, false, F::Hard, 0.5f, 512, false},
      {0, false, false, F::Hard, 0.6f, 1024, false},
      RenderQuality::light(),
      {0, false, false, F::Soft, 0.8f, 1024, true},
      RenderQuality::medium(),
      {0, false, true, F::Soft, 1.0f, 2048, true},
      RenderQuality::full(),
  };
  for (RenderQuality& q : l) q = q.forDriver(software);
  return l;
}

}  // namespace

// ladder_ is declared before roomNeeded_, so it is already filled when its size is read here. At
// 60 Hz the budget is 16.7 ms; a rate of 1 or less counts as 60.
QualityGovernor::QualityGovernor(double refreshHz, bool softwareRasteriser)
    : ladder_(ladder(softwareRasteriser)),
      roomNeeded_(ladder_.size(), kRoomWindows),
      budget_(1.0 / (refreshHz > 1 ? refreshHz : 60.0)) {
  // A GPU starts at the top and steps down if it must; a software rasteriser starts light.
  level_ = softwareRasteriser ? kLightRung : kFullRung;
  window_.reserve(kWindow);
}

const char* QualityGovernor::tierName() const {
  if (level_ >= kFullRung) return "full";
  if (level_ >= kMediumRung) return "medium";
  if (level_ >= kLightRung) return "light";
  return "below light";
}

void QualityGovernor::change(int level) {
  level_ = level;
  settle_ = kSettleFrames;
  roomWindows_ = 0;
  window_.clear();
}

bool QualityGovernor::frameTook(double seconds) {
  if (settle_ > 0) {
    --settle_;
    return false;
  }
  window_.push_back(seconds);
  if (static_cast<int>(window_.size()) < kWindow) return false;
  // Of the 30 sorted times the median is at index 15 and the slowest tenth starts at index 27, so
  // a single hitch hardly moves either.
  std::sort(window_.begin(), window_.end());
  const double median = window_[window_.size() / 2];
  const double slowTenth = window_[window_.size() * 9 / 10];
  window_.clear();
  // At 60 Hz this is a median over 18.3 ms, while room below means a slowest tenth under 12.5 ms.
  // Anything between holds the level and restarts the count of room.
  if (median > budget_ * 1.1) {
    roomWindows_ = 0;
    if (level_ == 0) return false;
    // This level cannot be held: it must show room for twice as long before it is tried again.
    auto& needed = roomNeeded_[static_cast<size_t>(level_)];
    // Kept per rung and not lowered again: 4 windows become 8, then 16, up to 256.
    needed = std::min(needed * 2, kMostRoomWindows);
    change(level_ - 1);
    return true;
  }
  if (slowTenth < budget_ * 0.75 && level_ + 1 < levels()) {
    if (++roomWindows_ >= roomNeeded_[static_cast<size_t>(level_ + 1)]) {
      change(level_ + 1);
      return true;
    }
    return false;
  }
  roomWindows_ = 0;
  return false;
}

}  // namespace engine
