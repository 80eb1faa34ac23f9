/*
 * Builds the flat driving scene as JSON text and lets a test drive the car in it. drivingScene()
 * joins the ground, the car prefab and the touch panel, and the DrivingWorld constructor loads the
 * result and runs one step. A test then feeds input through drive() or touch(), advances frames
 * and reads the car back.
 */
#include "vehicle_world.h"

#include <cmath>

namespace vehicle_testing {
namespace {

// A control right of centre (x over 640) is anchored to the right edge, so its offset counts from
// there: the gas pedal at 1180 gets 1180 - 1280 = -100, while the left button at 100 keeps 100.
std::string button(const char* name, engine::Vec2 at, const char* action) {
  bool right = at.x > 640;
  return std::string(R"({"name": ")") + name + R"(", "components": [
    {"type": "UiRect", "anchorMin": [)" +
         (right ? "1" : "0") + R"(, 0], "anchorMax": [)" + (right ? "1" : "0") +
         R"(, 0], "offset": [)" + std::to_string(right ? at.x - 1280 : at.x) + ", " +
         std::to_string(at.y) +
         R"(], "size": [120, 120]},
    {"type": "DriveButton", "action": ")" +
         action + R"("}]})";
}

}  // namespace

std::string drivingScene(const std::string& prefab, const std::string& extra) {
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "Collider", "size": [600, 1, 600], "friction": 0.9}]},
    {"prefab": ")" +
         prefab + R"(", "name": "Car", "with": {"CarController.controls": "Canvas/Controls"}},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Controls", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "DrivingControls"}], "children": [
        {"name": "Wheel", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offset": [)" +
         std::to_string(kWheelCentre.x) + ", " + std::to_string(kWheelCentre.y) +
         R"(], "size": [240, 240]},
          {"type": "Image", "shape": "circle"}, {"type": "SteeringWheel"}], "children": [
          {"name": "Rim", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
           "size": [0, 0]}, {"type": "Image", "shape": "steering-wheel"}]}]},
        )" +
         button("Left", kLeftButton, "left") + ",\n" + button("Right", kRightButton, "right") +
         ",\n" + button("Gas", kThrottlePedal, "throttle") + ",\n" +
         button("Brake", kBrakePedal, "brake") + ",\n" +
         button("Handbrake", kHandbrakeButton, "handbrake") + R"(]}]})" + extra + "]}";
}

DrivingWorld::DrivingWorld(const std::string& prefab, const std::string& extra) {
  t.loadSceneText("driving", drivingScene(prefab, extra));
  steps(1);
}

void DrivingWorld::drive(float throttle, float steer, float brake, bool handbrake) {
  input().scripted = true;
  input().script = {throttle, steer, brake, handbrake};
}

// Replaces the whole pointer list under one fixed id, so repeated calls with `fresh` false carry
// on the same finger.
void DrivingWorld::touch(engine::Vec2 where, bool fresh) {
  engine::Pointer p;
  p.id = 1;
  p.position = where;
  p.down = true;
  p.pressed = fresh;
  input().pointers = {p};
}

// Passing x before z measures from +Z: a forward of (1, 0, 0) gives atan2(1, 0), which is 90
// degrees.
float DrivingWorld::heading() {
  engine::Vec3 f = car().forward();
  return std::atan2(f.x, f.z) * engine::kRadToDeg;
}

}  // namespace vehicle_testing
