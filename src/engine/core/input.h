// The player's input for one frame, filled by the platform at the start of the frame (frame
// step 1) and read by components during it. Headless runs leave it idle unless a script drives
// it. Pointer positions are in the UI's reference pixels (see docs/conventions.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// What the keyboard, a game controller or the script console asks of the car this frame.
struct DriveCommand {
  float throttle = 0;  // -1..1; negative drives backwards
  float steer = 0;     // -1 (full left) .. 1 (full right)
  float brake = 0;     // 0..1
  bool handbrake = false;
  bool active() const { return throttle != 0 || steer != 0 || brake != 0 || handbrake; }
};

// What a key or controller button can be bound to. The drive actions also make up
// InputState::keys; the others are read from InputState::actions. The platform maps keys to
// actions through its bindings (default keys in engine/platform/key_bindings.h).
enum class Action : uint8_t {
  Accelerate,
  Brake,
  Left,
  Right,
  Handbrake,
  Camera,  // next camera view
  Rewind,  // held: run the last seconds backwards
  Pause,
  Restart,
  Back,  // also sets InputState::back
  Count
};
constexpr size_t kActionCount = static_cast<size_t>(Action::Count);
// "accelerate", "brake", "left", "right", "handbrake", "camera", "rewind", "pause",
// "restart", "back": the names settings and scripts use.
const char* actionName(Action action);

struct ActionState {
  bool held = false;     // a key bound to it is down
  bool pressed = false;  // went down this frame
};

struct Pointer {
  int id = 0;            // stable while the finger or button is down
  Vec2 position;         // reference pixels, y up from the bottom-left
  bool down = false;     // held this frame
  bool pressed = false;  // went down this frame
  bool released = false;
};

struct InputState {
  DriveCommand keys;      // keyboard and game controller
  bool scripted = false;  // a script's `drive` command replaces `keys` while true
  DriveCommand script;
  std::vector<Pointer> pointers;
  // The back key (Esc, a phone's back button, a controller's Back or Start) went down this frame.
  bool back = false;
  std::array<ActionState, kActionCount> actions{};
  // The keys that went down this frame, as the platform's key codes (SDL scancodes), in
  // order: for a settings panel waiting for the key to bind.
  std::vector<int> keysPressed;
  // Modifier keys held now (either side): shortcuts such as Ctrl+Z and shift-click.
  bool shiftHeld = false;
  bool ctrlHeld = false;
  // Mouse wheel notches turned this frame; positive is away from the player (zoom in).
  float wheel = 0;
  // Text typed this frame (UTF-8, after the keyboard layout), for a text field with the focus.
  std::string typed;
  const ActionState& action(Action a) const { return actions[static_cast<size_t>(a)]; }
  // How many times the window has lost the keyboard focus (the player switched to another
  // window). A reader keeps the count it last saw, so no frame's event can be missed.
  uint32_t focusLosses = 0;
  bool hasAccelerometer = false;
  Vec3 acceleration{0, -9.80665f, 0};  // m/s^2 in device axes (x right, y up, z out of screen)

  // Output, not input: a rumble the game asks of the game controllers, `rumbleStrength` 0..1
  // for `rumbleSeconds` of real time. The window's platform plays it on every connected
  // controller after the frame and clears it; headless runs leave it as it was set.
  float rumbleStrength = 0;
  float rumbleSeconds = 0;

  const DriveCommand& drive() const { return scripted ? script : keys; }
};

}  // namespace engine
