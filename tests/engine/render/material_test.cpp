// Materials: the shared library, per-renderer copies, and data/materials.json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>

#include "engine/core/game_object.h"
#include "engine/render/car_model.h"
#include "engine/render/material.h"
#include "engine/render/material_file.h"
#include "engine/render/models.h"
#include "engine/render/texture_data.h"
#include "support/test_world.h"

namespace {

using testing::HasSubstr;

TEST(MaterialLibrary, ADefinitionIsFoundUnderItsName) {
  engine::MaterialLibrary lib;
  engine::Material m;
  m.name = "asphalt";
  m.texture = "asphalt";
  lib.define(m);
  EXPECT_EQ(lib.get("asphalt").texture, "asphalt");
  EXPECT_EQ(lib.get("").texture, "") << "nothing is filed under the empty name";
  // An undefined name is neither an error nor a null: get() answers with an opaque white default,
  // so callers can draw with whatever it returns.
  EXPECT_EQ(lib.get("undefined").baseColor, (engine::Color{1, 1, 1, 1}));
}

TEST(MeshRenderer, AnOwnCopyChangesThatRendererAlone) {
  testing_support::TestWorld t;
  t.loadSceneText("two", R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "material": "stripes"}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "material": "stripes"}]}]})");
  auto& a = t.object("A").component<engine::MeshRenderer>();
  auto& b = t.object("B").component<engine::MeshRenderer>();
  // Calling material() is what takes A's own copy. From here drawnMaterial() gives that copy,
  // while sharedMaterial() still reaches the entry both renderers started from, whose offset stays
  // at zero.
  a.material().mainTextureOffset = {0, -2.5f};
  EXPECT_EQ(a.drawnMaterial().mainTextureOffset, (engine::Vec2{0, -2.5f}));
  EXPECT_EQ(b.drawnMaterial().mainTextureOffset, (engine::Vec2{0, 0}));
  EXPECT_EQ(a.sharedMaterial().mainTextureOffset, (engine::Vec2{0, 0}));
  // This writes to the shared entry itself. B has taken no copy, so it draws the red at once; A
  // keeps the white its copy held when it was taken.
  b.sharedMaterial().baseColor = {1, 0, 0, 1};
  EXPECT_EQ(b.drawnMaterial().baseColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(a.drawnMaterial().baseColor, (engine::Color{1, 1, 1, 1})) << "the copy was taken";
}

// One faulty entry for the file loader: `entry` is raw JSON, `message` is the text expected right
// after the material's name, and `reason` only labels the case in test output.
struct BadEntry {
  const char* reason;
  const char* entry;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of three pointers.
void PrintTo(const BadEntry& b, std::ostream* os) {
  *os << b.reason;
}

class MaterialFileProblems : public ::testing::TestWithParam<BadEntry> {};

TEST_P(MaterialFileProblems, NameTheFileTheMaterialAndWhatWasExpectedAndKeepTheRest) {
  testing_support::TempDir dir;
  auto file = dir.path() / "materials.json";
  // The entry is spliced in unquoted, so it can be any JSON value, even the array [1, 2]. The
  // temporary stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(file) << R"({"good": {"color": "#102030"}, "bad": )" << GetParam().entry << "}";
  engine::MaterialLibrary lib;
  auto problems = engine::loadMaterialFile(lib, file);
  ASSERT_EQ(problems.size(), 1u);
  // Matching a substring lets a case give only the start of a message, as the marble one does by
  // stopping after the first texture in the list.
  EXPECT_THAT(problems[0], HasSubstr(file.string() + ": material 'bad': " + GetParam().message));
  // Green is the middle pair of #102030: 0x20 is 32, and 32 / 255 is about 0.125.
  EXPECT_NEAR(lib.get("good").baseColor.g, 0x20 / 255.0, 1e-6) << "the sound entry still loads";
  EXPECT_EQ(lib.get("bad").baseColor, (engine::Color{1, 1, 1, 1})) << "left out whole";
}

// Tests are named case0, case1 and so on by position, because the reasons contain spaces, which
// test names may not. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialFileProblems,
    ::testing::Values(
        BadEntry{"a misspelt setting", R"({"colour": "#FFFFFF"})", "unknown setting 'colour'"},
        BadEntry{"a colour that is not hex", R"({"color": "red"})",
                 "'color' must be \"#RRGGBB\" or \"#RRGGBBAA\""},
        BadEntry{"an unknown texture", R"({"color": "#FFFFFF", "texture": "marble"})",
                 "no texture named 'marble' (textures: asphalt,"},
        BadEntry{"a scale of the wrong shape", R"({"textureScale": [1]})",
                 "'textureScale' must be [x, y]"},
        BadEntry{"a strength out of range", R"({"specular": 2})", "'specular' must be within 0..1"},
        BadEntry{"a switch given as text", R"({"worldSpaceUV": "yes"})",
                 "'worldSpaceUV' must be true or false"},
        BadEntry{"not an object", R"([1, 2])", "expected an object of material settings"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MaterialFile, AFileThatIsNotJsonOrNotThereIsOneProblem) {
  testing_support::TempDir dir;
  engine::MaterialLibrary lib;
  auto missing = engine::loadMaterialFile(lib, dir.path() / "none.json");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_THAT(missing[0], HasSubstr("none.json: cannot be read"));
  // The object breaks off before its value, so parsing fails as a whole and gives one problem for
  // the file rather than one for each material.
  std::ofstream(dir.path() / "broken.json") << "{\"a\": ";
  auto broken = engine::loadMaterialFile(lib, dir.path() / "broken.json");
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_THAT(broken[0], HasSubstr("broken.json: not valid JSON"));
}

TEST(MaterialFile, TheGamesMaterialsLoadAndDefineEveryMaterialTheModelsAndCarsUse) {
  engine::MaterialLibrary lib;
  EXPECT_THAT(
      engine::loadMaterialFile(lib, std::filesystem::path(FC_SOURCE_DATA_DIR) / "materials.json"),
      testing::IsEmpty());
  // Names are gathered from two places, the parts of the models and the renderers of a loaded car;
  // the set keeps a material used by many parts from being checked repeatedly.
  std::set<std::string> used;
  for (const engine::Model& m : engine::models())
    for (const engine::ModelPart& p : m.parts)
      if (!p.material.empty()) used.insert(p.material);
  testing_support::TestWorld t;
  // The scene lists no MeshRenderer of its own, so the walk below looks for those the CarModel has
  // set up by the time loading returns.
  t.loadSceneText("car", R"({"objects": [{"name": "Car", "components": [{"type": "CarModel"}]}]})");
  t.world().forEachObject([&](engine::GameObject& o) {
    if (auto* r = o.findComponent<engine::MeshRenderer>()) used.insert(r->materialName);
  });
  // The library hands out plain white for names it does not define; find them by that.
  for (const std::string& name : used) {
    const engine::Material& m = lib.get(name);
    // All four settings must be at their defaults for a name to count as undefined. A white
    // material passes if it has a texture, specular or emission, so each material in use must
    // differ from the default in at least one of these.
    EXPECT_FALSE(m.baseColor == (engine::Color{1, 1, 1, 1}) && m.texture.empty() &&
                 m.specular == 0 && m.emission == 0)
        << "'" << name << "' is used but not defined in data/materials.json";
  }
}

}  // namespace
