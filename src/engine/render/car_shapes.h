// The car bodies: one design per body, each a side profile lofted across the car's width, with
// wheel arches over its hubs, a glasshouse (windscreen, side and rear windows between painted
// pillars and a painted roof), mirrors, roof rails on the SUVs, bumpers wrapping round the corners,
// a grille and a dark underbody between the wheels. No GL here: the meshes are CPU data like the
// primitives.
//
// Each design gives three meshes, listed with the primitives (mesh_data.h) so a MeshRenderer
// can name them: "car-DESIGN-paint" (body, roof, pillars, mirrors), "car-DESIGN-glass" and
// "car-DESIGN-trim" (bumpers, grille, underbody, roof rails). All three are in the design's own
// box: its length, height and width map to the unit cube centred on the origin, so a renderer
// scaled to the car's size in metres, half its height above the car's origin, draws it at that size
// (and the three stay together). Nothing reaches outside the box: bumpers and mirrors included,
// the car's length and width are its collider's.
//
// The layout (hubs, lamps, plates) is in the design's metres, for the car's own axes: origin on
// the ground at the middle of the footprint, +Z forward, +X right.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh_data.h"

namespace engine {

// A box part of the car's layout: its centre and size, metres.
struct CarPart {
  Vec3 centre, size;
};

struct CarDesign {
  const char* name;   // "compact", "hatchback", ...: the mesh names are made from it
  const char* style;  // the CarModel style it draws: "compact", "saloon", "suv" or "estate"
  float length, width, height;  // metres: bumper to bumper, across the body, ground to roof
  // The hubs: wheel radius, the axles' z (front ahead of the middle, rear behind it: negative)
  // and the track (between left and right wheel centres), metres.
  float wheelRadius, frontAxle, rearAxle, track;
  float sill;                // the underside between the wheels, metres above the ground
  float noseLift, tailLift;  // how much higher the underside is at the front and rear faces
  // The lower body's top line from the tail to the nose, (z, y) in metres: the boot or hatch,
  // the waist along the doors, the bonnet. The ends are the rear and front faces' tops.
  std::vector<Vec2> top;
  // The glasshouse's top line from the rear window's foot to the windscreen's, (z, y): the two
  // ends sit on the top line, and the roof is the part between rearTop and screenTop.
  std::vector<Vec2> roof;
  float rearTop, screenTop;   // z where the rear window and the windscreen meet the roof
  std::vector<Vec2> pillars;  // (from z, to z) bands of the side windows that are painted
  float corner;               // how far the plan's rounded corners reach along the car, metres
  float tumblehome;           // how much narrower the roof is than the waist, each side, metres
  bool roofRails;             // rails along the roof (the SUV's)
};

// Where a design's lamps and plates go, metres, in the car's axes (left ones: -X).
struct CarLayout {
  CarPart headlight, taillight, reverseLight;  // the left one; the right one mirrors it in X
  CarPart plateFront, plateRear;
  Vec3 hubs[4];  // front left, front right, rear left, rear right
  float tyreWidth = 0;
};

// Every design, the three drivable cars' first (one per style), then the bodies parked cars
// take at the parked car's size.
const std::vector<CarDesign>& carDesigns();
// The design drawing `style` whose length is nearest `length` (0: the style's first), or
// nullptr for a style no design draws.
const CarDesign* findCarDesign(std::string_view style, float length = 0);
// "car-NAME-paint", "car-NAME-glass", "car-NAME-trim".
enum class CarSurface { Paint, Glass, Trim };
std::string carMeshName(const CarDesign& design, CarSurface surface);
CarLayout carLayout(const CarDesign& design);
MeshData buildCarMesh(const CarDesign& design, CarSurface surface);
// "car-rim": a wheel's rim, its two faces only (across X, the axle, 1 m round in Y and Z at
// x = -0.5 and +0.5): the rest of it is inside the tyre.
constexpr const char* kWheelRimMesh = "car-rim";
MeshData buildWheelRim();

}  // namespace engine
