// The folders a player's files live in, resolved once at start-up from the command line and
// the environment (the XDG base directory rules):
//
//   data    progress, cash, the sound switch (preferences)   $XDG_DATA_HOME/fourcorners
//   config  settings: the window's size, the settings file    $XDG_CONFIG_HOME/fourcorners
//   state   the log files and crash reports                   $XDG_STATE_HOME/fourcorners
//
// with ~/.local/share, ~/.config and ~/.local/state when a variable is unset, empty or not an
// absolute path (the rules say to ignore a relative one). One folder given on the command line
// (--data-dir) or in $FOURCORNERS_DATA_DIR holds all three, for tests and portable copies.
// Nothing here creates a folder; whoever writes a file there does.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace engine {

struct UserDirs {
  std::filesystem::path data;
  std::filesystem::path config;
  std::filesystem::path state;
  // True when one folder was given for all three (data == config == state).
  bool single = false;
};

// Reads an environment variable: null when unset. std::getenv in the game; a table in tests.
using EnvLookup = std::function<const char*(const char*)>;

// `dataDirOption` is --data-dir's value, when given. The home folder is $HOME, else the
// account's home from the password database, else the current folder.
UserDirs resolveUserDirs(const std::optional<std::filesystem::path>& dataDirOption,
                         const EnvLookup& env = std::getenv);

}  // namespace engine
