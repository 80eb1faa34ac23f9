// The console's `up` and `texture-offset` queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/register.h"
#include "engine/render/material.h"
#include "support/test_world.h"

namespace {

// Runs single console commands against a small scene and compares what they print. Each test makes
// a QueryConsole, whose constructor loads the scene and runs one frame, then calls execute
// directly instead of running a script. An error therefore reaches the test as a ConsoleError
// exception.
const char* kScene = R"({"objects": [
  {"name": "Tilted", "rotation": [0, 0, 90]},
  {"name": "Own", "components": [{"type": "MeshRenderer", "material": "belt"}]},
  {"name": "Shared", "components": [{"type": "MeshRenderer", "material": "belt"}]},
  {"name": "Bare"}]})";

struct QueryConsole {
  testing_support::TestWorld t;
  std::ostringstream out, err;
  // Holds on to the world and both streams, so it must stay declared after them: members are built
  // in this order and destroyed in reverse.
  engine::Console console{t.world(), out, err};

  QueryConsole() {
    static testing_support::TempDir dir;
    auto file = dir.path() / "queries.json";
    std::ofstream(file) << kScene;
    t.scenes().addSceneFile(file);
    engine::addEngineConsoleCommands(console);
    console.setFirstScene("queries");
    // Brings the scene in, so that renderer() can find its objects.
    console.execute("frames 1");
  }
  engine::MeshRenderer& renderer(const char* path) {
    return t.object(path).component<engine::MeshRenderer>();
  }
};

TEST(TransformQueries, UpIsTheWorldUpVector) {
  // A turn of 90 degrees about z carries up from (0, 1, 0) to (-1, 0, 0).
  QueryConsole r;
  r.console.execute("print up Tilted");
  r.console.execute("print up Bare");
  EXPECT_EQ(r.out.str(), "up Tilted = -1 0 0\nup Bare = 0 1 0\n");
}

TEST(TransformQueries, TextureOffsetIsTheDrawnMaterialsAndReadingItCopiesNothing) {
  QueryConsole r;
  // Asking for material() gives Own its private copy, so the change to the shared material on the
  // next line does not reach it.
  r.renderer("Own").material().mainTextureOffset = {0, -1.25f};
  r.renderer("Shared").sharedMaterial().mainTextureOffset = {0.5f, 0};
  r.console.execute("print texture-offset Own");
  r.console.execute("print texture-offset Shared");
  EXPECT_EQ(r.out.str(), "texture-offset Own = 0 -1.25\ntexture-offset Shared = 0.5 0\n")
      << "the own copy of Own, the shared material of Shared";
  // Had the query gone through material(), Shared would now have a copy.
  EXPECT_FALSE(r.renderer("Shared").hasOwnMaterial());
}

TEST(TransformQueries, AnObjectWithoutARendererIsAnError) {
  QueryConsole r;
  try {
    r.console.execute("print texture-offset Bare");
    // Reached only if execute did not throw.
    ADD_FAILURE() << "no error";
  } catch (const engine::ConsoleError& e) {
    EXPECT_STREQ(e.what(), "object 'Bare' has no MeshRenderer");
  }
}

}  // namespace
