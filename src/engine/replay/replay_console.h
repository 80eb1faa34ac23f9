// The replay package's part of the script console:
//   rewind SECONDS          holds the rewind until SECONDS of the attempt have run backwards
//                           (or as far as it goes), lets go, and runs one more frame; fails
//                           when no rewind is available (no attempt running, the game frozen)
//   replay start|stop       plays the last finished attempt back in the viewer / closes it
//   replay speed X          0.5, 1, 2 or 4
//   replay seek SECONDS     seconds into the attempt
//   replay view chase|orbit
//   recording-steps         physics steps recorded in the current (or last) attempt
//   rewind-available        seconds a rewind could go back now (0 when none)
//   rewinding               true while the rewind is held
//   replay-time             seconds into the attempt the viewer shows, or `none`
//   ghost                   `none`, or the shown ghost's level, car and time ("3 1 12.34")
#pragma once

namespace engine {

class Console;

void addReplayConsoleCommands(Console& console);

}  // namespace engine
