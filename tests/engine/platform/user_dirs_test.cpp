// Where a player's files go: one folder when given, else the XDG base directories.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "engine/platform/user_dirs.h"

namespace {

// Checks how the --data-dir option and the environment turn into the data, config and state
// folders. Each row holds the inputs and the expected paths, and one parameterised test hands the
// row's variables to resolveUserDirs as a lookup function. The option comes before
// FOURCORNERS_DATA_DIR, and either of them makes all three folders the same and sets single. The
// last test leaves every variable unset and checks only the shape of the path, since the home
// folder depends on the account running it.
struct Case {
  const char* why;
  std::optional<std::string> option;  // --data-dir
  std::map<std::string, std::string> env;
  std::string data, config, state;
  bool single;
};

// gtest finds this by the argument's namespace, so it has to stay beside Case; a failure then
// shows the row's description.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.why;
}

class UserDirsCase : public testing::TestWithParam<Case> {};

TEST_P(UserDirsCase, ResolvesAsTheBaseDirectoryRulesSay) {
  const Case& c = GetParam();
  // An unset variable gives null and an empty one gives "", which the row with the empty
  // XDG_STATE_HOME relies on. The pointer refers to the row's own map, which outlives the call.
  auto env = [&c](const char* name) -> const char* {
    auto it = c.env.find(name);
    return it == c.env.end() ? nullptr : it->second.c_str();
  };
  engine::UserDirs dirs = engine::resolveUserDirs(
      c.option ? std::optional<std::filesystem::path>(*c.option) : std::nullopt, env);
  EXPECT_EQ(dirs.data.string(), c.data) << c.why;
  EXPECT_EQ(dirs.config.string(), c.config) << c.why;
  EXPECT_EQ(dirs.state.string(), c.state) << c.why;
  EXPECT_EQ(dirs.single, c.single) << c.why;
}

// Each variable names a different folder, and none lies under HOME, so a mix-up between them or a
// fall back to the defaults shows in the result.
const std::map<std::string, std::string> kXdg = {{"HOME", "/home/p"},
                                                 {"XDG_DATA_HOME", "/x/data"},
                                                 {"XDG_CONFIG_HOME", "/x/config"},
                                                 {"XDG_STATE_HOME", "/x/state"}};

// The tests are named by row number, as Case0, Case1 and so on, because gtest allows no spaces or
// punctuation in a name and the descriptions have both. Adding a row in the middle renames the
// ones after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirsCase,
    testing::Values(Case{"only HOME: the defaults under it",
                         std::nullopt,
                         {{"HOME", "/home/p"}},
                         "/home/p/.local/share/fourcorners",
                         "/home/p/.config/fourcorners",
                         "/home/p/.local/state/fourcorners",
                         false},
                    Case{"the XDG variables, each for its own folder", std::nullopt, kXdg,
                         "/x/data/fourcorners", "/x/config/fourcorners", "/x/state/fourcorners",
                         false},
                    Case{"a relative or empty XDG value is ignored, as the rules say",
                         std::nullopt,
                         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "conf"}, {"XDG_STATE_HOME", ""}},
                         "/home/p/.local/share/fourcorners",
                         "/home/p/.config/fourcorners",
                         "/home/p/.local/state/fourcorners",
                         false},
                    Case{"--data-dir holds everything, over every variable",
                         std::string("/portable"), kXdg, "/portable", "/portable", "/portable",
                         true},
                    Case{"$FOURCORNERS_DATA_DIR is the same as --data-dir",
                         std::nullopt,
                         {{"HOME", "/home/p"}, {"FOURCORNERS_DATA_DIR", "/tmp/run"}},
                         "/tmp/run",
                         "/tmp/run",
                         "/tmp/run",
                         true},
                    Case{"--data-dir wins over $FOURCORNERS_DATA_DIR",
                         std::string("rel/dir"),
                         {{"FOURCORNERS_DATA_DIR", "/tmp/run"}},
                         "rel/dir",
                         "rel/dir",
                         "rel/dir",
                         true}),
    [](const testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

TEST(UserDirs, WithoutHomeTheAccountsHomeFolderIsUsed) {
  engine::UserDirs dirs =
      engine::resolveUserDirs(std::nullopt, [](const char*) -> const char* { return nullptr; });
  // An absolute path shows that a home folder was found even though HOME itself gave null.
  EXPECT_TRUE(dirs.config.is_absolute()) << dirs.config;
  EXPECT_EQ(dirs.config.filename(), "fourcorners");
  EXPECT_EQ(dirs.config.parent_path().filename(), ".config");
}

}  // namespace
