// A one-line text field: a tap on it gives it the keyboard focus, typed text is added at the
// end, Backspace takes the last character away, Ctrl+V pastes the clipboard's text and Enter
// runs `submitted`. A tap anywhere else takes the focus away. The field shows its text through
// the Text on this object (or `placeholder`, dimmed, while it is empty), with a caret while it
// has the focus.
//
// The text never holds a line break or other control characters, and never more than
// `maxLength` bytes: a longer paste is cut there, so a pasted share code with a trailing line
// break still reads as the code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class TextEntry : public engine::Component {
 public:
  std::string placeholder;   // shown dimmed while the text is empty
  int32_t maxLength = 4096;  // bytes

  const std::string& value() const { return value_; }
  void setValue(std::string text);
  bool focused() const { return focused_; }
  void focus() { focused_ = true; }
  void blur() { focused_ = false; }
  // Adds text as if typed or pasted: control characters dropped, cut at maxLength.
  void insert(const std::string& text);
  // Runs when Enter is pressed with the focus; may be empty.
  std::function<void(const std::string&)> submitted;
  // Runs after every change of the text; may be empty.
  std::function<void(const std::string&)> changed;

  static void reflect(engine::ClassBuilder<TextEntry>& c);

 private:
  void start() override;
  void update() override;
  void show();

  std::string value_;
  bool focused_ = false;
  float blink_ = 0;  // real seconds, for the caret
};

}  // namespace game
