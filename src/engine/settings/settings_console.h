// The settings' part of the script console:
//   setting NAME              query: the setting's value as text ("on"/"off", a number, a
//                             choice, key names)
//   set-setting NAME VALUE    sets it, as the settings panel would; listeners run at once
//                             (a volume reaches the mixer, a key binding the keyboard) and
//                             the settings file is written once the frame ends
// An unknown name or a value the setting does not take is a malformed command (exit 2),
// saying what the setting takes.
#pragma once

namespace engine {

class Console;

void addSettingsConsoleCommands(Console& console);

}  // namespace engine
