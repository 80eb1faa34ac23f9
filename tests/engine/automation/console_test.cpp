// The script console: its language, its output formats and its exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/probe.h"
#include "engine/register.h"
#include "support/test_world.h"

#include <fstream>
#include <sstream>

using testing::HasSubstr;

namespace {

// Feeds short scripts to the engine's console and checks three results: the exit status, the text
// printed, and the error text with its script name and line number. Most tests go through
// runOnFixture, which writes this scene to a file, builds a fresh world with the probe classes and
// runs the script after a leading "frames 1". The bad-line cases are a table run by one
// parameterised test. The last two tests build their own worlds, because they depend on what
// happens before the first frame or across a scene change.
const std::string kScene = R"({"objects": [
  {"name": "Root", "components": [{"type": "Probe", "other": "Ui/Label"}]},
  {"name": "Ui", "children": [
    {"name": "Label", "components": [{"type": "Text", "text": "hello there"}]},
    {"name": "Empty", "components": [{"type": "Text", "text": ""}]},
    {"name": "Go", "components": [{"type": "Button",
      "onClick": [{"target": "Root", "component": "Probe", "operation": "count"}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Button",
      "onClick": [{"target": "Root", "component": "Probe", "operation": "ping"}]}]}]}]})";

}  // namespace

namespace {

testing_support::ScriptResult runOnFixture(const std::string& body) {
  static testing_support::TempDir dir;
  auto file = dir.path() / "console.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the scene file is handed over.
  std::ofstream(file) << kScene;
  testing_support::TestWorld t{testing_support::registerProbes};
  t.scenes().addSceneFile(file);
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);  // the packages' commands: text, press, network
  console.setFirstScene("console");
  // One frame runs first, so the scene's objects exist by the time the body's first command looks
  // for them.
  std::istringstream in("frames 1\n" + body);
  int status = console.run(in, "test.fcs");
  return {status, out.str(), err.str()};
}

TEST(Console, PrintsQueriesInTheirDocumentedFormats) {
  // An empty text still prints the space after the equals sign. The number 0.33333 comes back as
  // 0.3333. "@Probe.other" takes its path from the Probe's field, here "Ui/Label", so it prints
  // that label's text but keeps the query as written on the left.
  auto r = runOnFixture(
      "print text Ui/Label\n"
      "print text Ui/Empty\n"
      "print active Ui/Off\n"
      "print exists Nowhere\n"
      "print position Root\n"
      "set-timescale 0.33333\n"
      "print timescale\n"
      "print text @Probe.other\n"
      "print scene\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "text Ui/Label = hello there\n"
            "text Ui/Empty = \n"
            "active Ui/Off = false\n"
            "exists Nowhere = false\n"
            "position Root = 0 0 0\n"
            "timescale = 0.3333\n"
            "text @Probe.other = hello there\n"
            "scene = console\n");
}

TEST(Console, ExpectationsCompareThePrintedValueAndTheEmptyWordIsTwoQuotes) {
  auto r = runOnFixture(
      "expect text Ui/Label \"hello there\"\n"
      "expect text Ui/Empty \"\"\n"
      "# a comment line\n"
      "tap Probe.count   # taps the one wired button\n"
      "press Ui/Go\n"
      "expect swallowed 0\n"
      "expect text Ui/Label \"goodbye\"\n"
      "expect scene never-reached\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "test.fcs:8: expected text Ui/Label = goodbye, got hello there\n");
}

// One row of the error table: a script line with the status and message it must produce.
struct BadLine {
  const char* line;
  // 2 when the line cannot be carried out, such as an unknown command or object; 1 when it is
  // understood but what it expects does not hold.
  int status;
  // Must follow directly after the "test.fcs:3: " position. Status 2 rows spell out the "error: "
  // prefix here, while status 1 rows begin with "expected".
  const char* message;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a case would be printed as raw bytes.
void PrintTo(const BadLine& b, std::ostream* os) {
  *os << b.line;
}

class ConsoleErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ConsoleErrors, ReportTheLineAndExitWithTheirStatus) {
  auto r = runOnFixture(std::string("\n") + GetParam().line + "\nexpect scene never-reached\n");
  EXPECT_EQ(r.status, GetParam().status) << GetParam().line;
  EXPECT_THAT(r.err, HasSubstr(std::string("test.fcs:3: ") + GetParam().message))
      << GetParam().line;
}

// In the first "expect-near" row the position is 0.5 away in x and only 0.25 is allowed. In the
// second, every number given matches, but two numbers are compared with three, and that fails
// whatever the tolerance. The generated names, "case0" and up, follow the row order, so inserting
// a row renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleErrors,
    ::testing::Values(
        BadLine{"fly away", 2, "error: unknown command 'fly'"},
        BadLine{"frames", 2, "error: command 'frames' takes 1 word(s), got 0"},
        BadLine{"frames many", 2, "error: the frame count must be a whole number, got 'many'"},
        BadLine{"print text Nowhere", 2, "error: no object 'Nowhere'"},
        BadLine{"print colour Root", 2, "error: unknown query 'colour'"},
        BadLine{"print text Root", 2, "error: object 'Root' has no Text"},
        BadLine{"call Root Probe pong", 2, "error: class Probe has no operation 'pong'"},
        BadLine{"call Root Nope ping", 2, "error: unknown component class 'Nope'"},
        BadLine{"print text @Probe.nothing", 2, "error: class Probe has no field 'nothing'"},
        BadLine{"set-flag Probe.none 1", 2, "error: class Probe has no shared flag 'none'"},
        BadLine{"print text \"open", 2, "error: a closing \" is missing"},
        BadLine{"network maybe", 2, "error: expected on or off, got 'maybe'"},
        BadLine{"scene Atlantis", 2, "error: no scene named 'Atlantis'"},
        BadLine{"press Ui/Off", 1, "expected button Ui/Off to be shown, got hidden"},
        BadLine{"tap Probe.ping", 1,
                "expected a shown, usable button calling Probe.ping, got none"},
        BadLine{"until text Ui/Label never 0.1", 1,
                "expected text Ui/Label = never within 0.1 s, got hello there"},
        BadLine{"expect-near position Root \"0.5 0 0\" 0.25", 1,
                "expected position Root = 0.5 0 0 within 0.25, got 0 0 0"},
        BadLine{"expect-near position Root \"0 0\" 1", 1,
                "expected position Root = 0 0 within 1, got 0 0 0"},
        BadLine{"expect-log \"nothing like this\"", 1,
                "expected log \"nothing like this\" = present, got absent"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Console, LogExpectationsCountLinesSinceTheLastClear) {
  // The trailing 2 is the number of matching lines required. The failing operations are only
  // logged and do not stop the script, so the run can still end with status 0.
  auto r = runOnFixture(
      "call Root Probe fail\n"
      "call Root Probe fail\n"
      "expect-log \"Probe.fail failed: probe failure\" 2\n"
      "clear-log\n"
      "expect-no-log \"Probe.fail failed: probe failure\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Console, CommandsBeforeTheFirstFrameAreInForceWhenTheSceneStarts) {
  static testing_support::TempDir dir;
  auto file = dir.path() / "hider.json";
  std::ofstream(file)
      << R"({"objects": [{"name": "H", "components": [{"type": "Probe", "onStartHide": "T"}]},
                                        {"name": "T"}]})";
  testing_support::TestWorld t{testing_support::registerProbes};
  t.scenes().addSceneFile(file);
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);  // the packages' commands: text, press, network
  std::istringstream in(
      "set-pref level 7\nscene hider\nframes 1\nexpect active T false\n"
      "expect pref level 7\nuntil active T true 0.05\n");
  EXPECT_EQ(console.run(in, "s.fcs"), 1);
  EXPECT_EQ(err.str(), "s.fcs:6: expected active T = true within 0.05 s, got false\n");
}

}  // namespace

namespace {

TEST(Console, UntilWaitsForAnObjectThatTheNextSceneBrings) {
  static testing_support::TempDir dir;
  std::ofstream(dir.path() / "before.json") << R"({"objects": [{"name": "Old"}]})";
  std::ofstream(dir.path() / "after.json")
      << R"({"objects": [{"name": "Label", "components": [{"type": "Text", "text": "here"}]}]})";
  // No probe classes are registered, since the two scenes use nothing beyond Text.
  testing_support::TestWorld t;
  t.scenes().addSceneFile(dir.path() / "before.json");
  t.scenes().addSceneFile(dir.path() / "after.json");
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);  // the packages' commands: text, press, network
  std::istringstream in(
      "scene before\nframes 1\nscene after\nuntil text Label here 1\nexpect scene after\n"
      "scene before\nframes 1\nuntil text Label here 0.1\n");
  EXPECT_EQ(console.run(in, "s.fcs"), 1);
  EXPECT_EQ(err.str(),
            "s.fcs:8: expected text Label = here within 0.1 s, got (no object 'Label')\n");
}

}  // namespace
