// The driving aids' part of the script console:
//   sensor NAME   metres from that parking sensor of the player's car to what it sees, or none
//                 (NAME: front-left, front-centre-left, front-centre-right, front-right, and
//                 the same with rear-)
//   guide-path    the guide lines' points, world x y z: the left line's at 0, 1, .. 8 m of
//                 travel, then the right line's; none while no guide lines are shown
#pragma once

namespace engine {

class Console;

void addParkingAidsConsoleCommands(Console& console);

}  // namespace engine
