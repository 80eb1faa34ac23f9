// The closed-loop driver's part of the script console (engine/vehicle/path_driver.h):
//   drive-to X Z [forward|reverse]          drive the player's car until its centre stands on
//                                           the ground point (X, Z), then brake to a stop
//   drive-path X1 Z1 X2 Z2 ... [forward|reverse]
//                                           the same along the points in turn, handing on at
//                                           speed past each and stopping on the last
//   drive-speed METRES_PER_SECOND           the most the later drives go at (default 4)
// Each runs frames until the car is there, giving the car its pedals and steering through the
// driving controls, as the `drive` command does. A car that gets no nearer for a few seconds,
// or is not there in a sane time, fails the script (exit status 1) naming the point.
#pragma once

namespace engine {

class Console;

void addPathDriverConsoleCommands(Console& console);

}  // namespace engine
