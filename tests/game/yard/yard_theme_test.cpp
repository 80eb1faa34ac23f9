// Theme files: the game's own all load and every level names one; a bad one is refused whole
// with a message naming the file and the field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/material.h"
#include "engine/render/material_file.h"
#include "game/yard/yard_theme.h"
#include "support/test_world.h"

namespace {

using testing::HasSubstr;

// Checks the reading of yard themes on the game's own files under kData, on JSON parsed in memory,
// and on files written to a temporary folder. Each test first loads the game's materials, so that
// the material names in a theme can be looked up. Reading a single theme reports a fault by
// throwing ThemeError, while checkYardThemes goes through a whole folder and returns its messages
// as a list, empty when nothing is wrong.
const std::filesystem::path kData = FC_SOURCE_DATA_DIR;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// load the test goes on with whatever the library holds.
engine::MaterialLibrary gameMaterials() {
  engine::MaterialLibrary lib;
  EXPECT_THAT(engine::loadMaterialFile(lib, kData / "materials.json"), testing::IsEmpty());
  return lib;
}

TEST(YardThemes, EveryThemeOfTheGameLoadsAgainstTheGamesMaterials) {
  engine::MaterialLibrary lib = gameMaterials();
  EXPECT_THAT(game::checkYardThemes(kData, lib), testing::IsEmpty());
}

TEST(YardThemes, EveryLevelNamesAThemeThatLoadsAndTheyAreNotAllTheSame) {
  engine::MaterialLibrary lib = gameMaterials();
  nlohmann::json scene;
  // A missing file reads as empty input, which the JSON parser rejects with an exception, so the
  // test fails here and not at a puzzling count further down.
  std::ifstream(kData / "scenes" / "levlscene.json") >> scene;
  // Levels 1..9 have their groups under Levels; level 10's street is part of the scenery.
  std::vector<std::string> themes;
  for (const auto& root : scene["objects"]) {
    // Themes are looked for on the direct children of these two roots and no deeper.
    if (root["name"] != "Levels" && root["name"] != "Scenery") continue;
    for (const auto& child : root["children"])
      if (child.contains("theme")) {
        themes.push_back(child["theme"].get<std::string>());
        // A theme that fails is reported with its level's name and the loop goes on, so one run
        // shows all the bad ones.
        EXPECT_NO_THROW(game::loadYardTheme(kData, themes.back(), &lib)) << child["name"];
      }
  }
  // Nine level groups and the one street in the scenery.
  EXPECT_EQ(themes.size(), 10u);
  // std::unique drops equal neighbours alone, so equal names have to be brought together first.
  // Sorted a, a, b, c leaves three, and the distance from the start to the returned end is the
  // number of different themes.
  std::sort(themes.begin(), themes.end());
  EXPECT_GE(std::unique(themes.begin(), themes.end()) - themes.begin(), 5);
}

TEST(YardThemes, AFullThemeReadsEveryField) {
  engine::MaterialLibrary lib = gameMaterials();
  auto doc = nlohmann::json::parse(R"({
    "comment": "ignored", "ground": "asphalt-wet", "walls": "wall-brick", "kerbs": "kerb-grey",
    "verges": "paving",
    "sky": {"horizon": "#102030", "top": "#405060", "fogStart": 10, "fogEnd": 20},
    "sun": {"rotation": [30, -40, 0], "color": "#FFEEDD", "intensity": 0.5,
            "ambientSky": "#010203", "ambientGround": "#040506", "shadowStrength": 0.25},
    "props": [{"mesh": "container", "material": "container-red", "size": [1, 2, 1],
               "spacing": 7, "distance": 3, "turn": 90, "solid": true, "castShadows": false,
               "sides": ["west", "north"]},
              {"mesh": "plane", "spacing": 2, "distance": 1}]})");
  // The "comment" field is accepted although it has no place in the result. The second argument
  // becomes the theme's name; the third is the file name that error messages begin with.
  game::YardTheme t = game::parseYardTheme(doc, "t", "t.json", &lib);
  EXPECT_EQ(t.name, "t");
  EXPECT_EQ(t.ground, "asphalt-wet");
  EXPECT_EQ(t.walls, "wall-brick");
  EXPECT_EQ(t.kerbs, "kerb-grey");
  EXPECT_EQ(t.verges, "paving");
  // Both are optional in a theme and are dereferenced below, so the test must stop here if either
  // is absent.
  ASSERT_TRUE(t.sky && t.sun);
  EXPECT_EQ(t.sky->fogEnd, 20);
  EXPECT_NEAR(t.sky->top.g, 0x50 / 255.0f, 1e-4);
  EXPECT_EQ(t.sun->rotation, (engine::Vec3{30, -40, 0}));
  EXPECT_EQ(t.sun->shadowStrength, 0.25f);
  ASSERT_EQ(t.props.size(), 2u);
  const game::YardProp& p = t.props[0];
  EXPECT_EQ(p.mesh, "container");
  EXPECT_EQ(p.size, (engine::Vec3{1, 2, 1}));
  EXPECT_EQ(p.turn, 90);
  EXPECT_TRUE(p.solid);
  EXPECT_FALSE(p.castShadows);
  // The sides keep the order in which the file lists them.
  EXPECT_EQ(p.sides, (std::vector<game::YardSide>{game::YardSide::West, game::YardSide::North}));
  // The second prop gives nothing beyond mesh, spacing and distance, and so shows the defaults.
  EXPECT_EQ(t.props[1].sides.size(), 4u) << "every side when none are named";
  EXPECT_FALSE(t.props[1].solid);
}

// One row of the table of faults. The json text must itself be valid JSON, as the fault under test
// lies in the theme it describes.
struct BadTheme {
  const char* why;
  const char* json;
  const char* message;  // a part of the message, after the file's name
};
void PrintTo(const BadTheme& b, std::ostream* os) {
  *os << b.why;
}

class ThemeErrors : public ::testing::TestWithParam<BadTheme> {};

TEST_P(ThemeErrors, NameTheFileAndTheField) {
  engine::MaterialLibrary lib = gameMaterials();
  // Parsed outside the try block, so a slip in a row's JSON is not mistaken for a refused theme.
  nlohmann::json doc = nlohmann::json::parse(GetParam().json);
  // Written out by hand because EXPECT_THROW checks the type of an exception but not its message.
  try {
    game::parseYardTheme(doc, "bad", "themes/bad.json", &lib);
    FAIL() << GetParam().why << ": accepted";
  } catch (const game::ThemeError& e) {
    EXPECT_THAT(e.what(), testing::StartsWith("themes/bad.json: ")) << GetParam().why;
    // Matching a part leaves the rest of the message free, so the list of meshes, for one, can
    // grow without breaking its row.
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message)) << GetParam().why;
  }
}

// Each row has a single fault and is otherwise complete, so the message can be about nothing else.
// Fog from 50 to 50 shows that equal ends are refused too. Cases are named by index because
// GoogleTest does not allow spaces in test names; a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeErrors,
    ::testing::Values(
        BadTheme{"not an object", "[]", "expected the theme to be one object"},
        BadTheme{"a misspelt field lists the real ones", R"({"grond": "asphalt"})",
                 "'grond': unknown field (fields: ground, walls, kerbs, verges, sky, sun, props)"},
        BadTheme{"a material the game does not define", R"({"walls": "marble"})",
                 "'walls': no material named 'marble' in data/materials.json"},
        BadTheme{"a material that is not a text", R"({"ground": 3})",
                 "'ground': expected a material"},
        BadTheme{"a colour that is not one",
                 R"({"sky": {"horizon": "blue", "top": "#000000", "fogStart": 1, "fogEnd": 2}})",
                 "'sky.horizon': expected \"#RRGGBB\", got \"blue\""},
        BadTheme{"a missing sky field",
                 R"({"sky": {"horizon": "#000000", "top": "#000000", "fogStart": 1}})",
                 "'sky.fogEnd': missing"},
        BadTheme{
            "fog that ends before it starts",
            R"({"sky": {"horizon": "#000000", "top": "#000000", "fogStart": 50, "fogEnd": 50}})",
            "'sky.fogEnd': expected more than sky.fogStart"},
        BadTheme{
            "a sun below the horizon",
            R"({"sun": {"rotation": [-10, 0, 0], "color": "#FFFFFF", "intensity": 1, "ambientSky": "#000000", "ambientGround": "#000000", "shadowStrength": 0.5}})",
            "'sun.rotation[0]': expected the sun's height within 5..90 degrees"},
        BadTheme{
            "a sun too bright",
            R"({"sun": {"rotation": [40, 0, 0], "color": "#FFFFFF", "intensity": 9, "ambientSky": "#000000", "ambientGround": "#000000", "shadowStrength": 0.5}})",
            "'sun.intensity': expected a number within 0..2, got 9"},
        BadTheme{"props not a list", R"({"props": {"mesh": "tree"}})", "'props': expected a list"},
        BadTheme{"an unknown mesh lists the real ones",
                 R"({"props": [{"mesh": "statue", "spacing": 5, "distance": 2}]})",
                 "'props[0].mesh': no model or primitive named 'statue' (meshes: box, plane"},
        BadTheme{"no spacing", R"({"props": [{"mesh": "tree", "distance": 2}]})",
                 "'props[0].spacing': missing"},
        BadTheme{"props packed closer than a metre",
                 R"({"props": [{"mesh": "tree", "spacing": 0.5, "distance": 2}]})",
                 "'props[0].spacing': expected a number within 1..500, got 0.5"},
        BadTheme{"a prop that would stand on the driving area's edge",
                 R"({"props": [{"mesh": "tree", "spacing": 5, "distance": 0.2}]})",
                 "'props[0].distance': expected a number within 1..200, got 0.2"},
        BadTheme{
            "a side that is not one",
            R"({"props": [{"mesh": "tree", "spacing": 5, "distance": 2, "sides": ["up"]}]})",
            "'props[0].sides[0]': expected \"north\", \"south\", \"east\" or \"west\", got \"up\""},
        BadTheme{
            "a side named twice",
            R"({"props": [{"mesh": "tree", "spacing": 5, "distance": 2, "sides": ["east", "east"]}]})",
            "'props[0].sides[1]': a side named twice"},
        BadTheme{"a misspelt prop field",
                 R"({"props": [{"mesh": "tree", "spacing": 5, "distance": 2, "solidd": true}]})",
                 "'props[0].solidd': unknown field"},
        BadTheme{"a size of nothing",
                 R"({"props": [{"mesh": "box", "spacing": 5, "distance": 2, "size": [1, 0, 1]}]})",
                 "'props[0].size[1]': expected a number within 0.01..100, got 0"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(YardThemeFiles, AnUnreadableOrMisnamedThemeIsOneMessageNamingTheFile) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "themes");
  // The line break puts the stray comma on the second line, which the message has to report.
  std::ofstream(dir.path() / "themes" / "broken.json") << "{\n \"ground\": ,}";
  std::ofstream(dir.path() / "themes" / "wrong.json") << R"({"walls": "marble"})";
  std::ofstream(dir.path() / "themes" / "fine.json") << R"({"ground": "asphalt"})";
  // A folder whose name ends like a theme file: it must be reported and not passed over.
  std::filesystem::create_directories(dir.path() / "themes" / "folder.json");
  engine::MaterialLibrary lib = gameMaterials();
  auto problems = game::checkYardThemes(dir.path(), lib);
  const std::string themes = (dir.path() / "themes").string();
  // Four entries give three messages, as fine.json has no fault. They are expected in order of
  // name (broken, folder, wrong), and the indexing below depends on that.
  ASSERT_EQ(problems.size(), 3u) << testing::PrintToString(problems);
  EXPECT_THAT(problems[0], HasSubstr(themes + "/broken.json: not valid JSON at line 2"));
  EXPECT_THAT(problems[1], HasSubstr(themes + "/folder.json"));
  EXPECT_THAT(problems[2], HasSubstr(themes + "/wrong.json: 'walls': no material named 'marble'"));
  // Bad neighbours do not stop a good theme from loading.
  EXPECT_EQ(game::loadYardTheme(dir.path(), "fine", &lib).ground, "asphalt");
  EXPECT_THROW(game::loadYardTheme(dir.path(), "missing", &lib), game::ThemeError);
  // This path would lead to the existing fine.json, so it is the name that is refused and not a
  // missing file.
  EXPECT_THROW(game::loadYardTheme(dir.path(), "../themes/fine", &lib), game::ThemeError);
  EXPECT_TRUE(game::isThemeName("city-street-2"));
  // A name is given without its extension and may hold no slash, dot or space; letters, digits and
  // hyphens pass, as in the line above.
  for (const char* bad : {"", "a/b", "..", "a b", "x.json"})
    EXPECT_FALSE(game::isThemeName(bad)) << bad;
}

}  // namespace
