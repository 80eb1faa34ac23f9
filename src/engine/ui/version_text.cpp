/*
 * Builds the label in awake, from a prefix that reflection exposes.
 */
#include "engine/ui/version_text.h"

#include "engine/core/game_object.h"
#include "engine/core/version.h"
#include "engine/ui/ui.h"

namespace engine {

void VersionText::reflect(ClassBuilder<VersionText>& c) {
  c.field("prefix", &VersionText::prefix);
}

void VersionText::awake() {
  // An object without a Text is left alone.
  if (Text* text = gameObject().findComponent<Text>()) text->text = prefix + projectVersion();
}

}  // namespace engine
