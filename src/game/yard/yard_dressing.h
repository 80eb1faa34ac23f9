// Dressing a level's yard in its theme (yard_theme.h): the level's surfaces restyled, the sky
// and the sun set, and the theme's props lined up round the driving area, outside it.
//
// The driving area is worked out from the level itself, so a layout can change without its
// theme having to: the ground under everything the level holds (every shown object of its
// group, the extents of its boxes and colliders, its waypoints) and its start, grown by a
// margin. Props stand at least their `distance` beyond it, and never on or against anything
// solid already there (a wall, a kerb, a parked car) or off the edge of the ground.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/yard/yard_theme.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// A rectangle of ground in world X and Z, metres.
struct AreaXZ {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  AreaXZ grown(float by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
  bool overlaps(const AreaXZ& o) const {
    return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ;
  }
  // Metres from `p` to the rectangle (0 inside).
  float distanceTo(engine::Vec3 p) const;
  float size() const { return (maxX - minX) * (maxZ - minZ); }
};

// Beyond the outermost thing a level holds, the car still needs room: half a long car's
// length, and the swing of a traffic car's curve between its waypoints.
constexpr float kDrivingMargin = 3.0f;

// The driving area of `level` (its shown objects) and a car starting at `start`, with the margin.
AreaXZ drivingAreaOf(const engine::GameObject& level, engine::Vec3 start);

// Where a prop stands: its object's position (on the ground for a model, lifted by half its
// height for a primitive) and the rotation that turns it to face the driving area.
struct PropPlacement {
  engine::Vec3 position;
  engine::Quat rotation;
  AreaXZ footprint;  // the ground it covers, world
};
// Every place along the chosen sides of `area` for `prop`, before anything already standing
// there is looked at: each row runs parallel to its side, centred on it, `spacing` apart, with
// `distance` of clear ground between the area and the prop's footprint.
std::vector<PropPlacement> placementsAround(const YardProp& prop, const AreaXZ& area);

// Restyles every renderer of `world` by the theme's materials, sets every camera's sky and
// every sun, and builds the props around `area` under a root object "YardProps" (replacing the
// one a previous dressing left). Returns how many props it placed.
int dressYard(engine::World& world, const YardTheme& theme, const AreaXZ& area);

// The driving screen's dressing, once its level is shown and its car placed at `start`: the
// shown object naming a theme whose driving area lies nearest `start` is dressed in that theme.
// A theme that cannot be read is logged as an error naming its file and field, and the level
// keeps the look its scene gives it. Returns the theme's name, or "" when none was applied.
std::string dressLevelYard(engine::World& world, engine::Vec3 start);

}  // namespace game
