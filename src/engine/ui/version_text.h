// Shows the program's version in its object's Text: `prefix` followed by projectVersion()
// ("v1.0.0"), set when the object is first shown, so a scene shows the version of the binary
// that runs it rather than one written into the scene file.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class VersionText : public Component {
 public:
  std::string prefix = "v";
  static void reflect(ClassBuilder<VersionText>& c);

 private:
  void awake() override;
};

}  // namespace engine
