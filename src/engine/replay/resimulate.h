// Running a recorded attempt again, to check that the simulation replays it exactly.
#pragma once

#include "engine/replay/recording.h"

namespace engine {

class World;

// Runs `recording` again in `world`: a fresh World with the same classes and scenes, on which
// the caller has already put what the recording's setup says (the game knows its own words).
// Builds the recorded scene, restores the time phase, and runs the recorded frames with the
// recorded presses, car commands and rewinds. Returns what this run recorded in turn; with a
// deterministic simulation it has the same steps, events, outcome and final car pose.
// Throws std::runtime_error when the scene cannot be built.
Recording resimulate(World& world, const Recording& recording);

}  // namespace engine
