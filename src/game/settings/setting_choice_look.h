// Marks the button of a choice that is in force: while the setting `setting` holds `value`,
// the button's image takes `chosenColor` and its labels `chosenTextColor`; otherwise `color`
// and `textColor`. Read every frame, so a choice made anywhere shows at once (the driving
// screen's steering buttons show the steering mode in force this way).
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/back_key.h"

namespace game {

class SettingChoiceLook : public engine::Component {
 public:
  std::string setting;
  std::string value;
  engine::Color color{0.184f, 0.365f, 0.541f, 1};
  engine::Color chosenColor{0.976f, 0.659f, 0.145f, 1};
  engine::Color textColor{1, 1, 1, 1};
  engine::Color chosenTextColor{0.055f, 0.094f, 0.188f, 1};

  // The setting holds this button's value now.
  bool chosen() const;

  static void reflect(engine::ClassBuilder<SettingChoiceLook>& c);

 private:
  void start() override;
  void update() override;
};

}  // namespace game

namespace game {

// On a panel of choice buttons (SettingChoiceLook) that has no close button: the back key
// presses the button of the choice in force, which closes the panel as any choice does and
// leaves the choice as it was.
class KeepChoiceOnBack : public engine::BackTarget {
 public:
  engine::GameObject* backButton() override;
  static void reflect(engine::ClassBuilder<KeepChoiceOnBack>&) {}
};

}  // namespace game
