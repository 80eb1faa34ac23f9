// The target bay of a level, on the root of each bay (data/prefabs/lvl_bay.json): where the bay
// is, which way it faces, how well a car stands in it, and the ground lamps that light up as
// the car reaches each corner.
//
// The bay's own axes: it is `width` across its x axis and `depth` along its z axis, centred on
// its object, entrance at -z. The corners are numbered as their triggers: P1 entrance left,
// P2 entrance right, P3 far left, P4 far right.
#pragma once

#include <array>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

// How straight and centred a car stands in a bay.
struct BayAlignment {
  float angle = 0;   // degrees between the car's heading and the bay's axis, 0..90: nose in
                     // and tail in count alike
  float offset = 0;  // metres across the ground from the car's centre to the bay's centre
  float across = 0;  // metres of that offset along the bay's width (signed, + to the right)
};

// The four corner flags as the triggers latched them, P1 first.
std::array<bool, 4> cornersReached();

class ParkingBay : public engine::Component {
 public:
  float width = 3;  // metres between the side lines
  float depth = 6;  // metres from the entrance to the back line
  // A bay of scenery shared by every level: the target only while no level's own bay is shown.
  bool fallback = false;
  // The ground lamps of P1..P4, in that order; each one's MeshRenderer is recoloured.
  std::vector<engine::Ref<engine::GameObject>> cornerLamps;
  // Floats over the bay until the car reaches its first corner: found, it would only hide the
  // view of the car.
  engine::Ref<engine::GameObject> marker;
  engine::Color lampOff{0.35f, 0.38f, 0.42f, 1};
  engine::Color lampOn{0.24f, 0.88f, 0.42f, 1};

  BayAlignment alignmentOf(const engine::GameObject& car) const;
  // Metres across the ground from the car's centre to the bay's (alignmentOf's offset).
  float groundDistanceTo(const engine::GameObject& car) const;
  // The bay's centre on the ground, world metres.
  engine::Vec3 centre() const;

  // The level's target: the first shown bay that is not a fallback, else the first shown
  // fallback, else nullptr. Only the target's lamps light.
  static ParkingBay* shown(engine::World& world);

  static void reflect(engine::ClassBuilder<ParkingBay>& c);

 private:
  // Relights a lamp whose corner changed since the last frame; runs while frozen too.
  void update() override;
  // The World keeps a list of the active bays, so shown() walks no scene.
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  std::array<int, 4> lampState_{-1, -1, -1, -1};  // -1 not drawn yet, 0 off, 1 on
};

}  // namespace game
