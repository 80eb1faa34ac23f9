// The physics and vehicle modules' part of the script console:
//   drive THROTTLE STEER BRAKE [HANDBRAKE]   the player's driving input from now on, in place
//                                            of the keyboard and controller (throttle -1..1,
//                                            steer -1..1, brake 0..1, handbrake on|off)
//   speed                                    the active car's speed, metres per second
//   steering                                 the steering mode: wheel, tilt or buttons
//   camera-target                            the follow camera's target object, or none
// and the console's `bodyOf` hook, so `enter` and `collide` report the body of an existing
// object as the physics would.
#pragma once

namespace engine {

class Console;

void addDrivingConsoleCommands(Console& console);

}  // namespace engine
