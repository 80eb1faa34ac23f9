// The parking sensors on screen: a small car seen from above with a fan of arcs in front of it
// and behind it, one sector per sensor and four arcs per sector, nearest band innermost. The arc
// of the band a sensor's reading falls in lights up in that band's colour (under 0.3 m, 0.6 m,
// 1.2 m and out to 2.5 m: red, orange, amber, green); the others stay faint. Shown while the
// player's car has its sensors working (ParkingSensors::active), hidden otherwise.
//
// Goes on a UI object with a UiRect under a Canvas (the driving screen's HUD places it); when
// created it builds its pictures as child objects: "Car" (with "Glass" and "RearGlass") and
// "FrontLeft" .. "RearRight" sectors of "Band0" (nearest) .. "Band3" arcs.
#pragma once

#include <array>
#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/vehicle/parking_sensors.h"

namespace engine {

class Image;

constexpr int kSensorBands = 4;
// The far edge of each band, metres.
constexpr std::array<float, kSensorBands> kSensorBandEdges = {0.3f, 0.6f, 1.2f, kSensorRange};

class ParkingSensorDisplay : public Component {
 public:
  float carWidth = 30;     // reference pixels
  float carLength = 58;    // reference pixels
  float innerRadius = 40;  // reference pixels from the car's middle to the nearest arc
  float arcWidth = 8;      // reference pixels
  float arcGap = 3;        // reference pixels between arcs
  float sectorSpan = 24;   // degrees of each sensor's sector
  Color carColor{0.93f, 0.94f, 0.96f, 1};
  Color glassColor{0.16f, 0.22f, 0.32f, 1};
  Color idleColor{1, 1, 1, 0.16f};
  std::array<Color, kSensorBands> bandColors = {
      Color{0.95f, 0.16f, 0.12f, 1}, Color{1.0f, 0.46f, 0.10f, 1}, Color{1.0f, 0.80f, 0.12f, 1},
      Color{0.32f, 0.90f, 0.36f, 1}};

  // The band a reading falls in, 0 (nearest) .. 3, or -1 for none.
  static int bandOf(std::optional<float> reading);
  // Each sensor's lit band as of the last frame, or -1.
  const std::array<int, kSensorCount>& litBands() const { return lit_; }
  bool showing() const { return showing_; }

  static void reflect(ClassBuilder<ParkingSensorDisplay>& c);

 private:
  void awake() override;
  // After the sensors have read (their late pass comes first: the car is earlier in the scene).
  void lateUpdate() override;
  const ParkingSensors* findSensors();
  void show(bool on);

  Ref<ParkingSensors> sensors_;
  std::array<std::array<Ref<Image>, kSensorBands>, kSensorCount> arcs_;
  std::array<int, kSensorCount> lit_{};
  bool showing_ = true;
  // What the arcs were last coloured for: a frame lighting the same bands in the same colours
  // leaves them as they are.
  struct Colouring {
    std::array<int, kSensorCount> lit;
    Color idle;
    std::array<Color, kSensorBands> bands;
    bool operator==(const Colouring&) const = default;
  };
  Colouring coloured_{};
  bool colouredKnown_ = false;
};

}  // namespace engine
