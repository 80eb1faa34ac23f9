/*
 * Registers the query and the command that read and set the World's settings by name, turning an
 * unknown name into a ConsoleError before Settings can throw its own exception.
 */
#include "engine/settings/settings_console.h"

#include "engine/automation/console.h"
#include "engine/settings/settings.h"

namespace engine {
namespace {

Settings& known(Console& c, const std::string& name) {
  Settings& s = Settings::of(c.world());
  if (!s.defined(name)) throw ConsoleError("no setting named '" + name + "'");
  return s;
}

}  // namespace

void addSettingsConsoleCommands(Console& console) {
  console.addQuery("setting", 1,
                   [](Console& c, const Console::Args& a) { return known(c, a[0]).get(a[0]); });
  console.addCommand("set-setting", 2, 2, [](Console& c, const Console::Args& a) {
    Settings& s = known(c, a[0]);
    std::string why;
    // Checked first so that a refused value becomes a ConsoleError; set() would throw
    // std::invalid_argument.
    if (!s.accepts(a[0], a[1], &why)) throw ConsoleError("setting '" + a[0] + "' " + why);
    s.set(a[0], a[1]);
  });
}

}  // namespace engine
