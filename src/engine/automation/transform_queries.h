// Console queries about an object's placement and look:
//   up TARGET              the object's world up vector ("0 1 0")
//   texture-offset TARGET  the main texture offset of the material its renderer draws with,
//                          the renderer's own copy when it has one ("0 -0.5")
#pragma once

namespace engine {

class Console;

void addTransformQueries(Console& console);

}  // namespace engine
