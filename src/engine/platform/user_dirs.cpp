/*
 * Picks the player's folders: one override folder for all three kinds, or else a separate base for
 * each kind with the game's own folder below it.
 */
#include "engine/platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kAppFolder = "fourcorners";

std::optional<std::filesystem::path> absoluteVariable(const EnvLookup& env, const char* name) {
  const char* value = env(name);
  if (!value || !*value) return std::nullopt;
  std::filesystem::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::filesystem::path homeDir(const EnvLookup& env) {
  if (auto home = absoluteVariable(env, "HOME")) return *home;
  // The lookup can give no account or an empty folder; both fall through to the relative path
  // below.
  if (const passwd* account = ::getpwuid(::getuid());
      account && account->pw_dir && *account->pw_dir)
    return account->pw_dir;
  return ".";
}

// With XDG_CONFIG_HOME=/cfg the result is /cfg/fourcorners; with the relative value cfg and
// HOME=/home/a it is /home/a/.config/fourcorners.
std::filesystem::path baseDir(const EnvLookup& env, const char* variable, const char* underHome) {
  if (auto base = absoluteVariable(env, variable)) return *base / kAppFolder;
  return homeDir(env) / underHome / kAppFolder;
}

}  // namespace

UserDirs resolveUserDirs(const std::optional<std::filesystem::path>& dataDirOption,
                         const EnvLookup& env) {
  std::optional<std::filesystem::path> one = dataDirOption;
  // The variable is read when no option was given, so the command line wins.
  if (!one)
    if (const char* v = env("FOURCORNERS_DATA_DIR"); v && *v) one = v;
  if (one) return {*one, *one, *one, true};
  return {baseDir(env, "XDG_DATA_HOME", ".local/share"), baseDir(env, "XDG_CONFIG_HOME", ".config"),
          baseDir(env, "XDG_STATE_HOME", ".local/state"), false};
}

}  // namespace engine
