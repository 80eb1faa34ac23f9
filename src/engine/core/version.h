// The program's version, MAJOR.MINOR.PATCH, from the one place it is set: the project's
// version in CMakeLists.txt. `--version`, the main menu's label and the package all show it.
#pragma once

namespace engine {

// A static string ("1.0.0"), valid for the whole run.
const char* projectVersion();

}  // namespace engine
