/*
 * Turns keys, touch and device tilt into one DriveCommand, and runs the on-screen wheel and
 * buttons that feed it. Enabling the panel collects the controls under it; its update then keeps
 * the steering feel and the visible controls in step with the settings and mode. The wheel changes
 * its angle only in its own update and when disabled, whereas buttons are tested against the
 * pointers at the moment command() asks. command() changes no input state, so it can be called
 * repeatedly within a frame.
 */
#include "engine/vehicle/driving_controls.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle_switches.h"

namespace engine {
namespace {

enum class Mode { Wheel, Tilt, Buttons };

// Wheel steering wins if both switches are on; buttons are what remains when neither is.
Mode modeOf(const VehicleSwitches& s) {
  if (s.wheelSteering) return Mode::Wheel;
  return s.tiltSteering ? Mode::Tilt : Mode::Buttons;
}

// Every component of type T under `root` (itself included), shown or not.
template <typename T>
void forEachUnder(GameObject& root, const std::function<void(T&)>& fn) {
  // An explicit stack replaces recursion. Components already being destroyed are skipped, so
  // callers never store them.
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->components())
      if (auto* t = c->as<T>(); t && !t->destroying()) fn(*t);
    for (GameObject* child : o->children()) stack.push_back(child);
  }
}

bool isSteeringButton(const DriveButton& b) {
  return b.action == DriveButton::Kind::Left || b.action == DriveButton::Kind::Right;
}

}  // namespace

// --- DrivingControls ---

void DrivingControls::reflect(ClassBuilder<DrivingControls>& c) {
  c.field("maxTiltAngle", &DrivingControls::maxTiltAngle)
      .field("tiltDeadZone", &DrivingControls::tiltDeadZone);
}

// With the default 30 and 2 degrees, a roll of 16 gives (16 - 2) / (30 - 2) = 0.5. Subtracting the
// dead zone makes steering grow from zero at its edge instead of jumping.
float DrivingControls::tiltSteer() const {
  const InputState& in = world().input();
  if (!in.hasAccelerometer) return 0;
  const Vec3 g = in.acceleration;
  // Lying flat, the roll is undefined: steer nothing.
  if (std::sqrt(g.x * g.x + g.y * g.y) < 1.0f) return 0;
  // Upright, gravity is along -y, so atan2(0, positive) is 0; a positive x tips the roll to the
  // right.
  float roll = std::atan2(g.x, -g.y) * kRadToDeg;
  float span = maxTiltAngle - tiltDeadZone;
  // A dead zone as large as the full-lock angle leaves no range to divide by, so any roll steers
  // fully to its side.
  if (!(span > 0)) return roll > 0 ? 1.0f : (roll < 0 ? -1.0f : 0.0f);
  float beyond = std::max(0.0f, std::fabs(roll) - tiltDeadZone);
  return std::copysign(std::min(1.0f, beyond / span), roll);
}

void DrivingControls::followFeel() {
  const Settings& settings = Settings::of(world());
  // feelRead_ forces the first read even if the settings' change count happens to equal the
  // initial feelChanges_.
  if (feelRead_ && feelChanges_ == settings.changes()) return;
  feel_ = SteeringFeel::from(settings);
  feelRead_ = true;
  feelChanges_ = settings.changes();
}

void DrivingControls::onEnable() {
  // The settings are defined before followFeel reads them. Hidden controls are collected too,
  // since showModeControls has to be able to bring them back.
  SteeringFeel::define(Settings::of(world()));
  followFeel();
  buttons_.clear();
  wheels_.clear();
  forEachUnder<DriveButton>(gameObject(), [&](DriveButton& b) { buttons_.emplace_back(&b); });
  forEachUnder<SteeringWheel>(gameObject(), [&](SteeringWheel& w) { wheels_.emplace_back(&w); });
}

const VehicleSwitches& DrivingControls::switches() const {
  if (!switches_) switches_ = &VehicleSwitches::of(world());
  return *switches_;
}

DriveCommand DrivingControls::command() const {
  if (!isActiveAndEnabled()) return {};
  DriveCommand cmd = world().input().drive();
  const Mode mode = modeOf(switches());
  float touchSteer = 0;
  // Without a pointer no button can be held, so the search is skipped.
  if (!world().input().pointers.empty()) {
    for (const Ref<DriveButton>& ref : buttons_) {
      const DriveButton* b = ref.get();
      if (!b || !b->held()) continue;
      if (b->action == DriveButton::Kind::Throttle) cmd.throttle = std::max(cmd.throttle, 1.0f);
      if (b->action == DriveButton::Kind::Brake) cmd.brake = 1;
      if (b->action == DriveButton::Kind::Handbrake) cmd.handbrake = true;
      // Left and right held together cancel out to 0.
      if (mode == Mode::Buttons && b->action == DriveButton::Kind::Left) touchSteer -= 1;
      if (mode == Mode::Buttons && b->action == DriveButton::Kind::Right) touchSteer += 1;
    }
  }
  if (mode == Mode::Wheel)
    for (const Ref<SteeringWheel>& ref : wheels_)
      if (const SteeringWheel* w = ref.get(); w && w->isActiveAndEnabled())
        touchSteer += feel_.shape(w->steer());
  if (mode == Mode::Tilt) touchSteer = feel_.shape(tiltSteer());
  // Touch steering counts only when the keys or stick give exactly 0. The clamp is needed because
  // several buttons or wheels may add up past full lock.
  if (cmd.steer == 0) cmd.steer = std::clamp(touchSteer, -1.0f, 1.0f);
  return cmd;
}

void DrivingControls::showModeControls() {
  const Mode mode = modeOf(switches());
  // shownMode_ starts at -1, which matches no mode, so the first call always applies. A control
  // sitting on the panel object itself is left alone, as deactivating it would hide the whole
  // panel and stop the update that could show it again.
  if (shownMode_ == static_cast<int>(mode)) return;
  shownMode_ = static_cast<int>(mode);
  for (const Ref<SteeringWheel>& ref : wheels_)
    if (SteeringWheel* w = ref.get(); w && &w->gameObject() != &gameObject())
      w->gameObject().setActive(mode == Mode::Wheel);
  for (const Ref<DriveButton>& ref : buttons_)
    if (DriveButton* b = ref.get(); b && isSteeringButton(*b) && &b->gameObject() != &gameObject())
      b->gameObject().setActive(mode == Mode::Buttons);
}

// --- SteeringWheel ---

void SteeringWheel::reflect(ClassBuilder<SteeringWheel>& c) {
  c.field("maxAngle", &SteeringWheel::maxAngle).field("returnSpeed", &SteeringWheel::returnSpeed);
}

// Forgets the finger and both angles, so a wheel hidden in mid-turn comes back centred and
// released. The angles are cleared before showAngle so the picture is centred as well.
void SteeringWheel::onDisable() {
  pointer_ = -1;
  angle_ = 0;
  keyAngle_ = 0;
  showAngle();
}

void SteeringWheel::update() {
  const std::vector<Pointer>& pointers = world().input().pointers;
  // The keys or a controller's stick steer the car directly; the picture follows them at the
  // wheel's own speed, so the player sees the wheel turn whatever steers.
  const float keySteer = std::clamp(world().input().drive().steer, -1.0f, 1.0f);
  const float keyStep = returnSpeed * world().time().unscaledDeltaTime();
  const float keyWant = keySteer * maxAngle;
  // min and max stop the step at the wanted angle instead of overshooting. At 540 degrees per
  // second and 60 frames per second a step is 9 degrees, so full lock at 180 takes 20 frames.
  keyAngle_ = keyAngle_ < keyWant ? std::min(keyWant, keyAngle_ + keyStep)
                                  : std::max(keyWant, keyAngle_ - keyStep);
  // Skips the layout work below when there is nothing to follow or spring back.
  if (pointers.empty() && pointer_ < 0 && angle_ == 0) {  // untouched and centred
    showAngle();
    return;
  }
  UiBox box = layoutBox(gameObject(), canvasSizeOf(gameObject()));
  Vec2 centre{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
  // Near the centre the direction jumps about; a finger there turns nothing.
  const float deadRadius = 0.1f * std::min(box.w, box.h);
  auto directionOf = [&](Vec2 p, float& degrees) {
    Vec2 d = p - centre;
    if (std::sqrt(d.x * d.x + d.y * d.y) < deadRadius) return false;
    degrees = std::atan2(d.y, d.x) * kRadToDeg;
    return true;
  };

  // Only the change of direction since the last frame turns the wheel. Wrapping handles the jump
  // at 180: going from 179 to -179 is a raw -358 but a real 2 degrees counter-clockwise, so angle_
  // drops by 2.
  if (pointer_ >= 0) {
    auto it = std::find_if(pointers.begin(), pointers.end(),
                           [&](const Pointer& p) { return p.id == pointer_ && p.down; });
    if (it == pointers.end()) {
      pointer_ = -1;
    } else if (float a; directionOf(it->position, a)) {
      // Counter-clockwise is a growing angle on screen (y up); clockwise steers right.
      angle_ = std::clamp(angle_ - wrapDegrees(a - pointerAngle_), -maxAngle, maxAngle);
      // Stored even when angle_ is held at its limit, so the wheel answers at once when the finger
      // reverses.
      pointerAngle_ = a;
    }
  }
  if (pointer_ < 0) {
    for (const Pointer& p : pointers) {
      float a;
      // Requires a fresh press, so a finger sliding on from elsewhere does not take the wheel.
      // Recording its direction now means that taking hold turns nothing by itself.
      if (p.pressed && box.contains(p.position) && directionOf(p.position, a)) {
        pointer_ = p.id;
        pointerAngle_ = a;
        break;
      }
    }
  }
  // max and min stop the return at exactly 0, which the untouched test above and showAngle both
  // compare against.
  if (pointer_ < 0) {
    float back = returnSpeed * world().time().unscaledDeltaTime();
    angle_ = angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
  }
  showAngle();
}

void SteeringWheel::showAngle() {
  // The wheel's own angle is drawn until it has sprung fully back; only then does the key angle
  // take over.
  const float shown = pointer_ >= 0 || angle_ != 0 ? angle_ : keyAngle_;
  // The raw Image pointers are reused only while the structure version is unchanged, so this check
  // must come before the loop that follows them.
  if (const uint64_t version = world().structureVersion(); version != picturesAt_) {
    picturesAt_ = version;
    pictures_.clear();
    forEachUnder<Image>(gameObject(), [&](Image& picture) { pictures_.push_back(&picture); });
  }
  for (Image* picture : pictures_) picture->rotation = shown;
}

// --- DriveButton ---

void DriveButton::reflect(ClassBuilder<DriveButton>& c) {
  c.field("action", &DriveButton::action);
}

bool DriveButton::held() const {
  return isActiveAndEnabled() && pointerDownOn(gameObject(), world().input());
}

}  // namespace engine
