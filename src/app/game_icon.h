// The game's icon, drawn in code so every size is sharp and no picture file has to be found
// at run time: a car parked in a bay, white lines on asphalt, a yellow marker at each of the
// bay's four corners, on a rounded square. The build writes it out at the desktop's icon sizes
// (tools/make_icons.cpp) and the window shows it (SDL_SetWindowIcon).
#pragma once

#include <cstdint>
#include <vector>

namespace app {

// `size` x `size` pixels (1 to 1024), rows from the top, 4 bytes a pixel: red, green, blue
// and straight (not premultiplied) alpha. Outside the rounded square is fully transparent.
std::vector<uint8_t> drawGameIcon(int size);

}  // namespace app
