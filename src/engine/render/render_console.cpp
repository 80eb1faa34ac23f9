#include "engine/render/render_console.h"

#include "engine/automation/console.h"
#include "engine/render/material.h"

namespace engine {

void addRenderConsoleCommands(Console& console) {
  // Reads without making an own copy: a query must not change what gets drawn.
  console.addQuery("texture-offset", 1, [](Console& c, const Console::Args& a) {
    MeshRenderer& renderer = c.componentOn<MeshRenderer>(a[0], "MeshRenderer");
    return FieldTraits<Vec2>::print(renderer.drawnMaterial().mainTextureOffset);
  });
}

}  // namespace engine
