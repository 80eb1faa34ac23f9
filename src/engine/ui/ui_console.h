// The UI's console commands and queries: `press OBJECT`, `tap CLASS.OPERATION`,
// `set-fill OBJECT AMOUNT`; queries `text`, `fill`, `usable`.
#pragma once

namespace engine {

class Console;

void addUiConsoleCommands(Console& console);

}  // namespace engine
