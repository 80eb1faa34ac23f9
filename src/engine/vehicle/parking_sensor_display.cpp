/*
 * Builds the picture of the car and its arcs once, on waking, then recolours the arcs in the late
 * pass from the sensors' readings. Each reading becomes a band number in lit_, and the images are
 * touched only when those bands or the colours differ from the last painting.
 */
#include "engine/vehicle/parking_sensor_display.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// Where each sensor's sector is centred, degrees clockwise from straight up (the car's front).
constexpr std::array<float, kSensorCount> kSectorAngles = {-39, -13, 13, 39, 219, 193, 167, 141};
// One index serves these names, the angles above and the sensors' readings, so all three must keep
// the same order.
constexpr std::array<const char*, kSensorCount> kSectorNames = {
    "FrontLeft", "FrontCentreLeft", "FrontCentreRight", "FrontRight",
    "RearLeft",  "RearCentreLeft",  "RearCentreRight",  "RearRight"};

// Anchors and pivot all sit at the middle, so `offset` runs from the parent's middle to the
// child's.
GameObject& centred(World& w, const std::string& name, GameObject& parent, Vec2 size,
                    Vec2 offset = {0, 0}) {
  GameObject& o = w.createObject(name, &parent);
  auto& rect = o.addComponent<UiRect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
  rect.offset = offset;
  rect.size = size;
  return o;
}

}  // namespace

void ParkingSensorDisplay::reflect(ClassBuilder<ParkingSensorDisplay>& c) {
  c.field("carWidth", &ParkingSensorDisplay::carWidth)
      .field("carLength", &ParkingSensorDisplay::carLength)
      .field("innerRadius", &ParkingSensorDisplay::innerRadius)
      .field("arcWidth", &ParkingSensorDisplay::arcWidth)
      .field("arcGap", &ParkingSensorDisplay::arcGap)
      .field("sectorSpan", &ParkingSensorDisplay::sectorSpan)
      .field("carColor", &ParkingSensorDisplay::carColor)
      .field("glassColor", &ParkingSensorDisplay::glassColor)
      .field("idleColor", &ParkingSensorDisplay::idleColor);
}

// A band's far edge belongs to the next band: 0.3 m gives band 1, not 0. Only the last edge is
// inclusive, so exactly 2.5 m still gives band 3.
int ParkingSensorDisplay::bandOf(std::optional<float> reading) {
  if (!reading) return -1;
  for (int b = 0; b < kSensorBands; ++b)
    if (*reading < kSensorBandEdges[static_cast<size_t>(b)]) return b;
  return *reading <= kSensorRange ? kSensorBands - 1 : -1;
}

void ParkingSensorDisplay::awake() {
  World& w = world();
  GameObject& self = gameObject();
  for (int s = 0; s < kSensorCount; ++s) {
    GameObject& sector = centred(w, kSectorNames[static_cast<size_t>(s)], self, {0, 0});
    for (int b = 0; b < kSensorBands; ++b) {
      // With the default sizes the outer radii are 48, 59, 70 and 81, and the first image is 96
      // across.
      const float outer =
          innerRadius + static_cast<float>(b + 1) * arcWidth + static_cast<float>(b) * arcGap;
      GameObject& arc = centred(w, "Band" + std::to_string(b), sector, {2 * outer, 2 * outer});
      auto& img = arc.addComponent<Image>();
      img.shape = "ring";
      img.fillMethod = Image::FillMethod::Radial;
      img.setFillAmount(sectorSpan / 360);
      // The fill begins at the sector's edge, half a span before its centre: -39 - 12 = -51
      // degrees for the first sensor.
      img.rotation = kSectorAngles[static_cast<size_t>(s)] - sectorSpan / 2;
      img.thickness = arcWidth;
      img.color = idleColor;
      arcs_[static_cast<size_t>(s)][static_cast<size_t>(b)] = Ref<Image>(img);
    }
  }
  GameObject& car = centred(w, "Car", self, {carWidth, carLength});
  auto& body = car.addComponent<Image>();
  body.color = carColor;
  body.cornerRadius = carWidth * 0.32f;
  auto& glass =
      centred(w, "Glass", car, {carWidth * 0.76f, carLength * 0.2f}, {0, carLength * 0.12f})
          .addComponent<Image>();
  glass.color = glassColor;
  glass.cornerRadius = carWidth * 0.12f;
  auto& rear =
      centred(w, "RearGlass", car, {carWidth * 0.7f, carLength * 0.12f}, {0, -carLength * 0.3f})
          .addComponent<Image>();
  rear.color = glassColor;
  rear.cornerRadius = carWidth * 0.1f;
  // Zero would mean the nearest band, so "none" has to be written explicitly.
  lit_.fill(-1);
}

// Keeps the sensors found earlier while they stay active; otherwise it searches the scene again,
// on every call until some turn up.
const ParkingSensors* ParkingSensorDisplay::findSensors() {
  if (const ParkingSensors* s = sensors_.get(); s && s->isActiveAndEnabled()) return s;
  sensors_ = {};
  world().forEachObject([&](GameObject& o) {
    if (sensors_) return;
    if (auto* s = o.findComponent<ParkingSensors>(); s && s->isActiveAndEnabled())
      sensors_ = Ref<ParkingSensors>(*s);
  });
  return sensors_.get();
}

void ParkingSensorDisplay::show(bool on) {
  if (on == showing_) return;
  showing_ = on;
  // Only the children are switched, leaving this component's own object active so that a later
  // pass can show them again.
  for (GameObject* child : gameObject().children()) child->setActive(on);
}

void ParkingSensorDisplay::lateUpdate() {
  const ParkingSensors* sensors = findSensors();
  show(sensors && sensors->active());
  // Cleared before the early return, so a hidden display reports no lit bands. Past that return
  // `sensors` can't be null, because showing_ was just set from it.
  lit_.fill(-1);
  if (!showing_) return;
  for (int s = 0; s < kSensorCount; ++s)
    lit_[static_cast<size_t>(s)] = bandOf(sensors->readings()[static_cast<size_t>(s)]);
  const Colouring now{lit_, idleColor, bandColors};
  // The flag forces the first painting, since a default coloured_ describes nothing that was ever
  // painted.
  if (colouredKnown_ && now == coloured_) return;
  coloured_ = now;
  colouredKnown_ = true;
  for (int s = 0; s < kSensorCount; ++s) {
    // A band of -1 equals no `b`, which leaves the whole sector idle.
    const int band = lit_[static_cast<size_t>(s)];
    for (int b = 0; b < kSensorBands; ++b)
      if (Image* img = arcs_[static_cast<size_t>(s)][static_cast<size_t>(b)].get())
        img->color = b == band ? bandColors[static_cast<size_t>(b)] : idleColor;
  }
}

}  // namespace engine
