// Turns SDL's events into the frame's InputState (engine/core/input.h). It only reads event
// structures and calls no SDL function, so tests feed it hand-made events.
//
// Keyboard, through `bindings` (defaults: Up/W accelerate, Down/S brake (the car backs up
// when braking at a standstill, as the on-screen pedals do), Left/A and Right/D steer, Space
// is the handbrake, C camera, Backspace rewind, P pause, R restart); the back action (Esc, a
// phone's back button) sets `back`. Key repeats are ignored.
// Mouse and touch both make pointers: the left mouse button is pointer 0, each finger gets
// the lowest free id from 1 up while it is down. SDL also turns taps into mouse events and
// clicks into touches; those copies are dropped, so a tap is handled once.
// Game controller: left stick and d-pad steer, right trigger accelerates, left trigger brakes,
// B is the handbrake, Back and Start set `back`. Keyboard and controller add up.
// Steering follows `feel` (the player's sensitivity and dead zone, steering_feel.h): the
// stick's travel beyond a small fixed dead zone is shaped by it, and steering keys build up
// to full lock at its key rate.
// Shift and Ctrl (or the command key) held set shiftHeld / ctrlHeld; the mouse wheel adds its
// notches to `wheel`; typed text is collected in `typed` (SDL's text input events).
// Accelerometer: the latest reading, in m/s^2 in the device's axes.
// Losing the window's focus lets go of every key and pointer.
#pragma once

#include <SDL.h>

#include <map>
#include <set>

#include "engine/core/input.h"
#include "engine/platform/key_bindings.h"
#include "engine/ui/ui_screen.h"
#include "engine/vehicle/steering_feel.h"

namespace engine {

class SdlInput {
 public:
  // The window's size in points (mouse coordinates) and the screen the UI is laid out on
  // (framebuffer pixels and reference pixels); set it whenever the window changes.
  void setGeometry(Vec2 windowPoints, const UiScreen& screen);
  // Starts a frame: forgets last frame's presses, releases and `back`, and drops the
  // pointers released last frame.
  void beginFrame(InputState& input);
  void handle(const SDL_Event& event, InputState& input);
  // Writes the drive command from the keys and controller held now. `seconds` is the frame's
  // length, for the steering keys' build-up; 0 puts their steering at full lock at once.
  void finishFrame(InputState& input, float seconds = 0);

  KeyBindings bindings;
  SteeringFeel feel;

 private:
  Vec2 toReference(Vec2 windowPoint) const;
  Vec2 fingerToReference(float x, float y) const;
  Pointer* pointer(InputState& input, int id);
  void press(InputState& input, int id, Vec2 at);
  void move(InputState& input, int id, Vec2 at);
  void release(InputState& input, int id, Vec2 at);
  void releaseAll(InputState& input);

  Vec2 windowPoints_{1280, 720};
  UiScreen screen_;
  std::set<SDL_Scancode> keys_;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> pointer id
  // Controller state: sticks and triggers -1..1 / 0..1, after the dead zone.
  float stickX_ = 0, triggerRight_ = 0, triggerLeft_ = 0;
  float keySteer_ = 0;  // the steering keys' build-up, -1..1
  std::set<int> buttons_;  // SDL_GameControllerButton values held
};

}  // namespace engine
