// The console's settings commands refuse what the settings would, and say why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

using testing::HasSubstr;

// Runs each bad command as the third line of a small script and checks that the run ends with
// status 2 and an error that gives the place and the reason.
TEST(SettingsConsole, AnUnknownNameOrAValueTheSettingDoesNotTakeIsAMalformedCommand) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"set-setting volume.master 101", "setting 'volume.master' takes a whole number from 0 to 100"},
      {"set-setting volume.master loud", "not 'loud'"},
      {"set-setting key.pause Hyperdrive", "'Hyperdrive' names no key"},
      {"set-setting no.such 1", "no setting named 'no.such'"},
      {"print setting no.such", "no setting named 'no.such'"},
  };
  for (const Case& c : cases) {
    auto r = testing_support::runScript(
        "scene MAINMENU\nset-setting volume.master 40\n" + std::string(c.line) +
        "\nexpect setting volume.master 40\n");
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_THAT(r.err, HasSubstr("test.fcs:3: error:")) << c.line;
    EXPECT_THAT(r.err, HasSubstr(c.says)) << c.line;
  }
}

}  // namespace
