/*
 * Turns SDL events into one frame's InputState. A frame needs beginFrame first, to drop what
 * lasted only one frame, then handle for each event, then finishFrame, to work out held actions
 * and the drive command. Between frames the object remembers which keys, buttons and fingers are
 * down and where the stick and triggers stand, because SDL reports only changes. Pointer positions
 * pass through the geometry given to setGeometry, so that must be current before pointer events
 * are handled.
 */
#include "engine/platform/sdl_input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// What a resting stick reads at most; the player's dead zone comes on top.
constexpr float kStickNoise = 0.10f;

// Rescales what lies beyond the dead zone to start at 0, so the value doesn't jump at its edge:
// with a dead zone of 0.1, half deflection gives (0.5 - 0.1) / 0.9, about 0.44, and full
// deflection still gives 1. The clamp is for -32768, which would come out just below -1.
float axis(Sint16 raw, float deadZone) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  float m = std::fabs(v);
  if (m < deadZone) return 0;
  return std::copysign((m - deadZone) / (1 - deadZone), v);
}

}  // namespace

// The size is kept at 1 or more because toReference divides by it.
void SdlInput::setGeometry(Vec2 windowPoints, const UiScreen& screen) {
  windowPoints_ = {std::max(windowPoints.x, 1.0f), std::max(windowPoints.y, 1.0f)};
  screen_ = screen;
}

Vec2 SdlInput::toReference(Vec2 p) const {
  // High-DPI windows report the mouse in points; the framebuffer has more pixels.
  Vec2 px{p.x * screen_.pixels.x / windowPoints_.x, p.y * screen_.pixels.y / windowPoints_.y};
  // In a window 800 points wide with 1600 pixels, a mouse at x = 400 is at pixel 800.
  return screen_.toReference(px);
}

// SDL gives finger positions as fractions of the window, from 0 to 1, so they scale by the pixels
// alone and the size in points plays no part.
Vec2 SdlInput::fingerToReference(float x, float y) const {
  return screen_.toReference({x * screen_.pixels.x, y * screen_.pixels.y});
}

void SdlInput::beginFrame(InputState& input) {
  // A released pointer stays in the list until here, so the frame in which it was let go can still
  // see it. A click that starts and ends within one frame shows both pressed and released.
  std::erase_if(input.pointers, [](const Pointer& p) { return p.released || !p.down; });
  for (Pointer& p : input.pointers) p.pressed = false;
  input.back = false;
  // Only `pressed` is cleared; finishFrame writes `held` anew from the keys that are down.
  for (ActionState& a : input.actions) a.pressed = false;
  input.keysPressed.clear();
  input.wheel = 0;
  input.typed.clear();
}

Pointer* SdlInput::pointer(InputState& input, int id) {
  for (Pointer& p : input.pointers)
    if (p.id == id) return &p;
  return nullptr;
}

// An entry that already has this id is overwritten, which keeps ids unique in the list.
void SdlInput::press(InputState& input, int id, Vec2 at) {
  Pointer* p = pointer(input, id);
  if (!p) {
    input.pointers.push_back({});
    p = &input.pointers.back();
  }
  *p = Pointer{id, at, true, true, false};
}

// Only a pointer that is down moves, so a mouse hovering without its button leaves no trace.
void SdlInput::move(InputState& input, int id, Vec2 at) {
  if (Pointer* p = pointer(input, id); p && p->down) p->position = at;
}

void SdlInput::release(InputState& input, int id, Vec2 at) {
  if (Pointer* p = pointer(input, id); p && p->down) {
    p->position = at;
    p->down = false;
    p->released = true;
  }
}

// Pointers are marked released rather than removed, so the frame sees them end. With the finger
// map empty, later motion or lift events of those fingers are ignored. The keyboard steering
// returns to 0 at once instead of gliding back.
void SdlInput::releaseAll(InputState& input) {
  for (Pointer& p : input.pointers)
    if (p.down) p.down = false, p.released = true;
  fingers_.clear();
  keys_.clear();
  buttons_.clear();
  stickX_ = triggerLeft_ = triggerRight_ = 0;
  keySteer_ = 0;
}

void SdlInput::handle(const SDL_Event& e, InputState& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // Auto-repeat must not count as a new press while the key is simply held.
      if (e.key.repeat) break;
      keys_.insert(e.key.keysym.scancode);
      input.keysPressed.push_back(e.key.keysym.scancode);
      if (Action a = bindings.actionOf(e.key.keysym.scancode); a != Action::Count) {
        input.actions[static_cast<size_t>(a)].pressed = true;
        if (a == Action::Back) input.back = true;
      }
      break;
    case SDL_KEYUP:
      keys_.erase(e.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      input.typed += e.text.text;
      break;
    case SDL_MOUSEWHEEL:
      input.wheel += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                     : e.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event; the finger events already cover it, so it
      // would count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      press(input, 0,
            toReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      move(input, 0, toReference({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      release(input, 0,
              toReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_FINGERDOWN: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Ids start at 1, as 0 is the mouse. An id also counts as taken while its released pointer
      // is still listed: if finger 1 lifts and another lands in the same frame, the new one gets 2
      // and the release is not overwritten.
      auto taken = [&](int id) {
        for (const auto& [finger, used] : fingers_)
          if (used == id) return true;
        return pointer(input, id) != nullptr;
      };
      int id = 1;
      while (taken(id)) ++id;
      fingers_[e.tfinger.fingerId] = id;
      press(input, id, fingerToReference(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        move(input, it->second, fingerToReference(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
        release(input, it->second, fingerToReference(e.tfinger.x, e.tfinger.y));
        fingers_.erase(it);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = axis(e.caxis.value, kStickNoise);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        triggerRight_ = std::max(0.0f, axis(e.caxis.value, 0.05f));
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
        triggerLeft_ = std::max(0.0f, axis(e.caxis.value, 0.05f));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      buttons_.insert(e.cbutton.button);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
          e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
        input.back = true;
      break;
    case SDL_CONTROLLERBUTTONUP:
      buttons_.erase(e.cbutton.button);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // A removed controller sends no more events, so a button or trigger held at that moment
      // would otherwise stay on.
      buttons_.clear();
      stickX_ = triggerLeft_ = triggerRight_ = 0;
      break;
    case SDL_SENSORUPDATE:
      input.acceleration = {e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]};
      break;
    case SDL_WINDOWEVENT:
      // Key releases may go to another window from now on, so everything held is let go here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        releaseAll(input);
        ++input.focusLosses;
      }
      break;
    default:
      break;
  }
}

void SdlInput::finishFrame(InputState& input, float seconds) {
  // This comes first because the drive command below reads the `held` flags set here. A key tapped
  // within one frame has `pressed` set but not `held`.
  for (size_t a = 0; a < kActionCount; ++a) {
    bool held = false;
    for (SDL_Scancode k : bindings.keys[a])
      held = held || (k != SDL_SCANCODE_UNKNOWN && keys_.count(k));
    input.actions[a].held = held;
  }
  input.shiftHeld = keys_.count(SDL_SCANCODE_LSHIFT) || keys_.count(SDL_SCANCODE_RSHIFT);
  input.ctrlHeld = keys_.count(SDL_SCANCODE_LCTRL) || keys_.count(SDL_SCANCODE_RCTRL) ||
                   keys_.count(SDL_SCANCODE_LGUI) || keys_.count(SDL_SCANCODE_RGUI);
  auto key = [&](Action a) { return input.action(a).held; };
  auto button = [&](SDL_GameControllerButton b) { return buttons_.count(b) != 0; };
  DriveCommand d;
  float throttle = key(Action::Accelerate) || button(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1 : 0;
  float brake = key(Action::Brake) || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1 : 0;
  float steer = 0;
  if (key(Action::Left) || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) steer -= 1;
  if (key(Action::Right) || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) steer += 1;
  // The stronger of key and trigger counts, so using both doesn't add up.
  d.throttle = std::clamp(std::max(throttle, triggerRight_), 0.0f, 1.0f);
  d.brake = std::clamp(std::max(brake, triggerLeft_), 0.0f, 1.0f);
  if (seconds > 0) {
    // Keyboard steering moves towards its target by at most one step a frame: at a rate of 5 and
    // 0.1 seconds the step is 0.5, so going from full left to full right takes four frames. The
    // rate must not be negative, or the clamp's bounds would be reversed. Without elapsed time the
    // target is taken at once.
    const float step = feel.keyRate() * seconds;
    keySteer_ += std::clamp(steer - keySteer_, -step, step);
  } else {
    keySteer_ = steer;
  }
  // The stick skips that ramp and is added to the keys, so opposite inputs cancel out.
  d.steer = std::clamp(keySteer_ + feel.shape(stickX_), -1.0f, 1.0f);
  d.handbrake = key(Action::Handbrake) || button(SDL_CONTROLLER_BUTTON_B);
  input.keys = d;
}

}  // namespace engine
