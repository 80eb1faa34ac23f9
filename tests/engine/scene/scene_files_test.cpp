// Scene files: fields bound by their declared names, references by path, press lists, and
// errors that name the file, the object and what was expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/ui.h"
#include "game/level/gamemanag.h"
#include "support/probe.h"
#include "support/test_world.h"

using testing::HasSubstr;
using testing_support::Probe;

namespace {

// Feeds small JSON scenes to the scene loader and looks either at the objects it builds or at the
// problems it reports. Good scenes are loaded into a test world, from text or from a temporary
// data folder behind a SceneFiles. Bad ones are written to such a folder and given to check, which
// returns its findings as a list of texts. Two tables hold one broken input a row, and each row
// must give exactly one problem. A world has to register the probe classes before its scenes can
// use a Probe.
TEST(SceneFiles, BindsValuesReferencesRelativePathsAndPressLists) {
  testing_support::TestWorld t{testing_support::registerProbes};
  // Root's Probe points at "Panel/Inner", which comes later in the file, so references can be
  // resolved only once all the objects exist. The Kid's ".." is read from the object carrying the
  // component and gives its parent, Root.
  t.loadSceneText("bound", R"({"objects": [
    {"name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "label": "root", "counter": 7, "other": "Panel/Inner"}],
     "children": [{"name": "Kid", "components": [{"type": "Probe", "other": ".."}]}]},
    {"name": "Panel", "active": false, "children": [
      {"name": "Inner", "components": [{"type": "Text", "text": "hello"}]},
      {"name": "Go", "components": [{"type": "Button",
        "onClick": [{"target": "Root", "component": "Probe", "operation": "count"}]}]}]}
  ]})");
  auto& root = t.object("Root");
  auto* p = root.findComponent<Probe>();
  EXPECT_EQ(root.tag(), "Player");
  // An object that gives no tag still has one, "Untagged", not an empty text.
  EXPECT_EQ(t.object("Panel").tag(), "Untagged");
  EXPECT_EQ(p->label, "root");
  EXPECT_EQ(p->counter, 7);
  EXPECT_EQ(p->other.get(), &t.object("Panel/Inner"));
  EXPECT_EQ(t.object("Root/Kid").findComponent<Probe>()->other.get(), &root);
  EXPECT_NEAR(root.position().y, 2, 1e-6);
  // Go is not switched off itself; it is inactive because its parent Panel is.
  EXPECT_FALSE(t.object("Panel/Go").activeInHierarchy());
  t.object("Panel").setActive(true);
  // Pressed once Panel is active: the press list finds Root's Probe and runs its count, which
  // takes the counter from the file's 7 to 8.
  EXPECT_TRUE(t.object("Panel/Go").findComponent<engine::Button>()->press());
  EXPECT_EQ(p->counter, 8);
}

TEST(SceneFiles, APrefabIsCopiedWithItsOverrides) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "prefabs");
  std::filesystem::create_directories(dir.path() / "scenes");
  // "./Tip" starts from the object that carries the component, so each copy of the prefab refers
  // to its own child. The unnamed stream closes at the end of the statement, so the file is
  // complete before anything reads it.
  std::ofstream(dir.path() / "prefabs" / "marker.json") << R"({"name": "Marker", "tag": "Hit",
    "components": [{"type": "Probe", "counter": 1, "other": "./Tip"}],
    "children": [{"name": "Tip", "components": [{"type": "Text", "text": "tip"}]}]})";
  // A "with" key is a component and a field, as in "Probe.counter" for the copy's top object. A
  // path and a colon in front, as in "Tip:Text.text", reach a child instead.
  std::ofstream(dir.path() / "scenes" / "s.json") << R"({"objects": [
    {"prefab": "marker", "name": "M1", "position": [5, 0, 0], "with": {"Probe.counter": 4, "Tip:Text.text": "one"}},
    {"prefab": "marker", "name": "M2"}]})";
  testing_support::TestWorld t{testing_support::registerProbes};
  // The world looks scenes up by name through its source, so this has to be set before "s" can be
  // loaded from the temporary folder.
  t.world().setSceneSource(std::make_unique<engine::SceneFiles>(dir.path()));
  t.loadScene("s");
  EXPECT_EQ(t.object("M1").findComponent<Probe>()->counter, 4);
  // M2 keeps the prefab's own 1 although M1 was given 4: an override changes one copy, not the
  // prefab the next copy is made from.
  EXPECT_EQ(t.object("M2").findComponent<Probe>()->counter, 1);
  EXPECT_EQ(t.object("M1").tag(), "Hit");
  EXPECT_EQ(t.object("M1/Tip").findComponent<engine::Text>()->text, "one");
  EXPECT_EQ(t.object("M2/Tip").findComponent<engine::Text>()->text, "tip");
  // Both copies have a child called Tip, so this also shows that M2 did not end up with M1's.
  EXPECT_EQ(t.object("M2").findComponent<Probe>()->other.get(), &t.object("M2/Tip"));
}

// One row of the table. The texts are string literals, so plain pointers to them stay valid for
// the whole run.
struct BadScene {
  const char* why;
  const char* json;
  const char* message;  // a part of the one problem expected
};
// GoogleTest finds this by the argument's type and uses it to print a parameter, so a failure
// shows the reason and not the raw bytes of three pointers.
void PrintTo(const BadScene& b, std::ostream* os) {
  *os << b.why;
}

class SceneErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneErrors, NameTheFileTheObjectAndWhatWasExpected) {
  testing_support::TestWorld t{testing_support::registerProbes};
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  auto file = dir.path() / "scenes" / "bad.json";
  std::ofstream(file) << GetParam().json;
  engine::SceneFiles files(dir.path());
  // The world only lends its table of classes here; no scene is loaded into it.
  auto problems = files.check(t.classes(), "bad");
  // Asserted, not expected, because the lines below read problems[0]. More than one entry would
  // mean that a single mistake is reported again as a consequence of itself.
  ASSERT_EQ(problems.size(), 1u) << GetParam().why << ": " << testing::PrintToString(problems);
  EXPECT_THAT(problems[0], HasSubstr(file.string())) << GetParam().why;
  EXPECT_THAT(problems[0], HasSubstr(GetParam().message)) << GetParam().why;
}

// Each row breaks one thing in an otherwise valid scene. The message is matched as a part, so a
// row can stop early: the mesh row ends after "box" and does not tie itself to the full list of
// meshes. In the row with "A/C", A exists and C does not, so the message gets as far as A and
// lists its child B. Tests are named by index, since the reasons hold spaces, which GoogleTest
// does not take in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadScene{"broken JSON points at its line", "{\"objects\": [\n  {\"name\": \"A\",,}]}",
                 "not valid JSON at line 2, column"},
        BadScene{"a number too large for a double is no crash",
                 "{\"objects\": [{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}",
                 "not valid JSON: number overflow parsing '1e400'"},
        BadScene{"an unknown class",
                 R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "object \"A\": expected a known component class, got \"Nope\""},
        BadScene{"a theme with no file under themes/",
                 R"({"objects": [{"name": "A", "theme": "no-such-yard"}]})",
                 "object \"A\": expected \"theme\" to name a file of "},
        BadScene{"a theme name that could leave the themes folder",
                 R"({"objects": [{"name": "A", "theme": "../scenes/bad"}]})",
                 "expected \"theme\" to be a theme's name (letters, digits and '-'), got "
                 "\"../scenes/bad\""},
        BadScene{"a theme that is not a text", R"({"objects": [{"name": "A", "theme": 7}]})",
                 "expected \"theme\" to be a theme's name"},
        BadScene{"a misspelt field lists the real ones",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "conter": 1}]}]})",
                 "expected a field of Probe (label, other, counter, onStartHide), got \"conter\""},
        BadScene{
            "a value of the wrong type",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": "x"}]}]})",
            "object \"A\": Probe.counter: expected a 32-bit integer, got \"x\""},
        BadScene{
            "a reference to nothing names the nearest existing part",
            R"({"objects": [{"name": "A", "children": [{"name": "B"}], "components": [{"type": "Probe", "other": "A/C"}]}]})",
            "expected an existing object at \"A/C\" (\"A\" has children: B)"},
        BadScene{
            "a component reference to an object without it",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "A", "component": "Probe", "operation": "ping"}]}]}]})",
            "press target \"A\" to carry a Probe component"},
        BadScene{
            "a press entry for an unknown operation",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Button", "onClick": [{"target": "A", "component": "Probe", "operation": "pong"}]}]}]})",
            "expected a public operation of Probe, got \"pong\""},
        BadScene{"a misspelt object key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
                 "got \"postion\""},
        BadScene{"an object without a name", R"({"objects": [{"tag": "Hit"}]})",
                 "expected a \"name\" text on every object"},
        // Fixed choices are read into enums as the scene loads, so a typo is found by the
        // data check, not by the player.
        BadScene{
            "a collider shape outside the fixed set",
            R"({"objects": [{"name": "A", "components": [{"type": "Collider", "shape": "boxx"}]}]})",
            "object \"A\": Collider.shape: expected one of \"box\", \"sphere\", "
            "\"capsule\", \"mesh\", got \"boxx\""},
        BadScene{
            "drive wheels outside the fixed set",
            R"({"objects": [{"name": "A", "components": [{"type": "CarController", "driveWheels": "both"}]}]})",
            "CarController.driveWheels: expected one of \"front\", \"rear\", \"all\", got "
            "\"both\""},
        BadScene{
            "a text alignment outside the fixed set",
            R"({"objects": [{"name": "A", "components": [{"type": "Text", "align": "middle"}]}]})",
            "Text.align: expected one of \"left\", \"center\", \"right\", got \"middle\""},
        BadScene{
            "a fill method outside the fixed set",
            R"({"objects": [{"name": "A", "components": [{"type": "Image", "fillMethod": "vertical"}]}]})",
            "Image.fillMethod: expected one of \"none\", \"horizontal\", \"radial\", got "
            "\"vertical\""},
        BadScene{
            "a mesh that no primitive or model has",
            R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "cubee"}]}]})",
            "MeshRenderer.mesh: expected one of \"box\", "},
        BadScene{
            "a picture the UI cannot draw",
            R"({"objects": [{"name": "A", "components": [{"type": "Image", "shape": "lok"}]}]})",
            "Image.shape: expected one of \"\", \"rounded\", \"circle\", \"ring\", \"lock\""},
        BadScene{
            "a choice given as a number",
            R"({"objects": [{"name": "A", "components": [{"type": "SoundOnShow", "sound": 3}]}]})",
            "SoundOnShow.sound: expected a text in double quotes, got 3"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SceneFiles, EveryProblemOfAFileIsReportedNotJustTheFirst) {
  testing_support::TestWorld t{testing_support::registerProbes};
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "bad.json") << R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "counter": true, "other": "Nowhere"}]},
    {"name": "B", "components": [{"type": "Nope"}]}]})";
  engine::SceneFiles files(dir.path());
  // The three are the counter given as true, the reference to "Nowhere" and the class "Nope". A
  // bad field stops neither the next field of its component nor the next object.
  EXPECT_EQ(files.check(t.classes(), "bad").size(), 3u);
}

TEST(SceneFiles, AThemedObjectCarriesItsThemesNameAndAPrefabsThemeIsKeptUnlessReplaced) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  std::filesystem::create_directories(dir.path() / "prefabs");
  std::filesystem::create_directories(dir.path() / "themes");
  // An empty object is enough: the theme's file has to exist, and these tests look only at the
  // name the object carries. "noon-2" also shows that digits and a dash are allowed.
  std::ofstream(dir.path() / "themes" / "dusk.json") << "{}";
  std::ofstream(dir.path() / "themes" / "noon-2.json") << "{}";
  std::ofstream(dir.path() / "prefabs" / "yard.json") << R"({"name": "Yard", "theme": "dusk"})";
  // The four cases are a theme of its own, none at all, one that comes with the prefab, and one
  // that replaces the prefab's.
  std::ofstream(dir.path() / "scenes" / "s.json") << R"({"objects": [
    {"name": "A", "theme": "noon-2"}, {"name": "B"}, {"name": "C", "prefab": "yard"},
    {"name": "D", "prefab": "yard", "theme": "noon-2"}]})";
  testing_support::TestWorld t;
  engine::SceneFiles files(dir.path());
  // The same folder is first checked without building anything in t, so a fault in the test's own
  // files shows up here and not as a wrong theme below.
  EXPECT_THAT(files.check(t.classes(), "s"), testing::IsEmpty());
  t.world().setSceneSource(std::make_unique<engine::SceneFiles>(dir.path()));
  t.world().buildSceneNow("s");
  EXPECT_EQ(t.object("A").theme(), "noon-2");
  // No theme reads as an empty text; nothing is taken over from the object before it.
  EXPECT_EQ(t.object("B").theme(), "");
  EXPECT_EQ(t.object("C").theme(), "dusk");
  EXPECT_EQ(t.object("D").theme(), "noon-2");
}

// The data check builds scratch worlds; a running level's outcome flags belong to the run and
// must come through it untouched.
TEST(SceneFiles, CheckingDataLeavesTheRunsSharedFlagsAsTheyAre) {
  testing_support::TestWorld t;
  t.world().buildSceneNow("levlscene");
  // Set after the scene is built, to stand for a level that has just been completed. The flag
  // belongs to no single world, so a scratch world made by the check could reach it.
  game::gamemanag::levelcomplete = 1;
  // The game's real data is checked here, the same levlscene that the world above was built from.
  engine::SceneFiles files(FC_SOURCE_DATA_DIR);
  EXPECT_THAT(files.check(t.classes(), "levlscene"), testing::IsEmpty());
  EXPECT_EQ(game::gamemanag::levelcomplete, 1);
  // The flag outlives this test's world, so it is put back to 0 for the tests that run later in
  // the same process.
  game::gamemanag::levelcomplete = 0;
}

}  // namespace

namespace {

// A data folder of scenes and prefabs written from text.
struct DataFolder {
  // As a member it is constructed before the constructor's body runs, which makes the subfolders
  // inside it.
  testing_support::TempDir dir;
  // Writing a file does not create its folder, so both must exist before the first write.
  DataFolder() {
    std::filesystem::create_directories(dir.path() / "scenes");
    std::filesystem::create_directories(dir.path() / "prefabs");
  }
  // Takes a path relative to the data folder, in a subfolder that already exists, and replaces a
  // file of the same name. The stream is closed by the end of its statement, so the text can be
  // read once this returns. The full path is given back so that a test can look for it in a
  // message.
  std::filesystem::path write(const std::string& relative, const std::string& text) const {
    auto file = dir.path() / relative;
    std::ofstream(file) << text;
    return file;
  }
};

// One row: a scene, the prefab it uses and the one problem expected. The file is a field of its
// own because the fault can lie in the prefab or in the scene that uses it.
struct BadPrefab {
  const char* why;
  const char* scene;   // the objects of scenes/s.json
  const char* prefab;  // prefabs/p.json
  const char* file;    // the file the problem must name, relative to the data folder
  const char* message;
};
void PrintTo(const BadPrefab& b, std::ostream* os) {
  *os << b.why;
}

class PrefabErrors : public ::testing::TestWithParam<BadPrefab> {};

TEST_P(PrefabErrors, NameThePrefabsFileAndNeverCrashOrHang) {
  const BadPrefab& c = GetParam();
  DataFolder data;
  // A row gives only the list, so [{"prefab": "p"}] becomes {"objects": [{"prefab": "p"}]} in the
  // file.
  data.write("scenes/s.json", std::string(R"({"objects": )") + c.scene + "}");
  data.write("prefabs/p.json", c.prefab);
  // Written for every row but used by the one about two prefabs: q holds p, so a p that holds q
  // closes the circle. In the other rows no object asks for q, and it must not add a problem.
  data.write("prefabs/q.json", R"({"name": "Q", "children": [{"prefab": "p", "name": "P"}]})");
  testing_support::TestWorld t{testing_support::registerProbes};
  engine::SceneFiles files(data.dir.path());
  auto problems = files.check(t.classes(), "s");
  // One problem even where p includes itself twice, so the circle is reported once and not for
  // each place that closes it.
  ASSERT_EQ(problems.size(), 1u) << c.why << ": " << testing::PrintToString(problems);
  // The row's text is joined to the folder and then searched for as a plain string. That is why
  // one row can go on past the file name with " (used by " and so require that the scene is named
  // as well.
  EXPECT_THAT(problems[0], HasSubstr((data.dir.path() / c.file).string())) << c.why;
  EXPECT_THAT(problems[0], HasSubstr(c.message)) << c.why;
}

// The circle messages list the prefabs in the order they were entered: the scene asks for q, q
// holds p and p asks for q again, giving "q -> p -> q". Bad prefab names are blamed on
// scenes/s.json, because the scene is where the name is written. "x/../p" is refused although it
// would come back to p inside the folder, so the name itself is judged and not only where it
// leads.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefabErrors,
    ::testing::Values(
        BadPrefab{"a prefab's components not a list", R"([{"prefab": "p"}])",
                  R"({"name": "P", "components": {"type": "Probe"}})", "prefabs/p.json",
                  "object \"P\": expected \"components\" to be a list"},
        BadPrefab{"a prefab's children not a list", R"([{"prefab": "p"}])",
                  R"({"name": "P", "children": 3})", "prefabs/p.json",
                  "expected \"children\" to be a list"},
        BadPrefab{"the using object's components not a list",
                  R"([{"prefab": "p", "components": "Probe"}])", R"({"name": "P"})",
                  "scenes/s.json", "expected \"components\" to be a list"},
        BadPrefab{"a field of the wrong type inside a prefab names it and the scene",
                  R"([{"prefab": "p"}])",
                  R"({"name": "P", "components": [{"type": "Probe", "counter": "x"}]})",
                  "prefabs/p.json (used by ", "Probe.counter: expected a 32-bit integer"},
        BadPrefab{"a prefab that includes itself twice", R"([{"prefab": "p"}])",
                  R"({"name": "P", "children": [{"prefab": "p", "name": "A"},
                                                {"prefab": "p", "name": "B"}]})",
                  "prefabs/p.json", "prefabs that do not include themselves, got p -> p"},
        BadPrefab{"two prefabs that include each other", R"([{"prefab": "q"}])",
                  R"({"name": "P", "children": [{"prefab": "q"}]})", "prefabs/p.json",
                  "got q -> p -> q"},
        BadPrefab{"a prefab name that climbs out of the folder",
                  R"([{"prefab": "../scenes/s"}])", R"({"name": "P"})", "scenes/s.json",
                  "expected \"prefab\" to name a file under prefabs/"},
        BadPrefab{"an absolute prefab name", R"([{"prefab": "/etc/hostname"}])",
                  R"({"name": "P"})", "scenes/s.json", "got \"/etc/hostname\""},
        BadPrefab{"a prefab name with an inner ..", R"([{"prefab": "x/../p"}])",
                  R"({"name": "P"})", "scenes/s.json", "got \"x/../p\""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SceneFiles, LimitsKeepDeepOrHugeScenesFromOverflowingTheStackOrMemory) {
  DataFolder data;
  // 200,000 levels of JSON: refused before the recursive parser sees it.
  const auto deep = data.write("scenes/deep.json", "{\"objects\": [" + std::string(200000, '[') +
                                                       std::string(200000, ']') + "]}");
  // 70 objects each inside the last: more than the nesting limit of objects.
  std::string nested = R"({"name": "N"})";
  // Wraps from the inside out, so 70 turns around the first object make 71 levels of objects
  // against a limit of 64. Each turn adds only two levels of JSON, a list and an object, about 143
  // in all, so the limit of 512 on the text is not the one that is met.
  for (int i = 0; i < 70; ++i) nested = R"({"name": "N", "children": [)" + nested + "]}";
  data.write("scenes/nested.json", R"({"objects": [)" + nested + "]}");
  // Four prefabs of 20 copies of the next: 168,420 objects, over the limit of 100,000.
  data.write("prefabs/leaf.json", R"({"name": "Leaf"})");
  // Each file lists 20 copies of the next, so l1 stands for 20 of l2, 400 of l3 and 8,000 leaves.
  // The files stay tiny, and the size appears only when the prefabs are expanded.
  for (const auto& [name, next] : {std::pair{"l3", "leaf"}, {"l2", "l3"}, {"l1", "l2"}}) {
    std::string children;
    // The comma goes before each entry but the first, since JSON allows none at the end of a list.
    for (int i = 0; i < 20; ++i)
      children += std::string(i ? "," : "") + R"({"prefab": ")" + next + R"("})";
    data.write(std::string("prefabs/") + name + ".json",
               R"({"name": "X", "children": [)" + children + "]}");
  }
  std::string wide;
  // The scene's 20 copies of l1 bring 400 of l2, 8,000 of l3 and 160,000 leaves; with the 20
  // themselves that is the 168,420.
  for (int i = 0; i < 20; ++i) wide += std::string(i ? "," : "") + R"({"prefab": "l1"})";
  data.write("scenes/wide.json", R"({"objects": [)" + wide + "]}");

  testing_support::TestWorld t;
  engine::SceneFiles files(data.dir.path());
  auto problems = files.check(t.classes(), "deep");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr(deep.string() + ": nested deeper than 512 levels at line 1"));
  problems = files.check(t.classes(), "nested");
  ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
  EXPECT_THAT(problems[0], HasSubstr("expected objects nested at most 64 deep"));
  problems = files.check(t.classes(), "wide");
  // Tens of thousands of objects lie beyond the limit, and a report for each would bury the
  // message, so expansion has to stop at the first.
  ASSERT_EQ(problems.size(), 1u) << "the limit is reported once";
  EXPECT_THAT(problems[0], HasSubstr("expected a scene of at most 100000 objects"));
}

TEST(SceneFiles, ASceneFileThatIsNoRegularFileIsRefusedWithoutReadingIt) {
  DataFolder data;
  // The link has a scene's name but leads to a device that gives zeros without end. Its kind has
  // to be tested before it is read, as a loader that read to the end of the file would not return.
  std::filesystem::create_symlink("/dev/zero", data.dir.path() / "scenes" / "zero.json");
  testing_support::TestWorld t;
  engine::SceneFiles files(data.dir.path());
  auto problems = files.check(t.classes(), "zero");
  ASSERT_EQ(problems.size(), 1u);
  // The message names the link inside the scenes folder, which is the name the scene was asked for
  // by.
  EXPECT_THAT(problems[0], HasSubstr("zero.json: cannot be read: not a regular file"));
}

}  // namespace
