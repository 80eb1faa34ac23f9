/*
 * Edits one string at its end and mirrors it to a Text component. Text from setValue, from typing
 * and from a paste goes through insert, which filters, cuts, redraws and then runs `changed`;
 * Backspace shortens the string in update and runs `changed` there. update settles the focus from
 * this frame's presses first, then takes typed text before keys, and ends in show, which derives
 * the displayed line afresh.
 */
#include "game/editor_screens/text_entry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

void TextEntry::reflect(engine::ClassBuilder<TextEntry>& c) {
  c.field("placeholder", &TextEntry::placeholder).field("maxLength", &TextEntry::maxLength);
}

void TextEntry::setValue(std::string text) {
  // Clearing first gives insert the whole of maxLength to fill; `changed` runs once, after the new
  // text is in, even when that is empty.
  value_.clear();
  insert(text);
}

void TextEntry::insert(const std::string& text) {
  const size_t before = value_.size();
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) continue;
    if (value_.size() >= static_cast<size_t>(std::max<int32_t>(0, maxLength))) break;
    value_ += ch;
  }
  // A cut must not leave half of a UTF-8 character behind: the last character added must
  // have all the bytes its lead byte announces.
  if (value_.size() > before) {
    size_t lead = value_.size() - 1;
    while (lead > before && (static_cast<unsigned char>(value_[lead]) & 0xC0) == 0x80) --lead;
    const unsigned char c = static_cast<unsigned char>(value_[lead]);
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // With maxLength 4, "abcé" stops after the first of é's two bytes: lead is 3 and need is 2 but
    // one byte is there, so the text shrinks back to "abc".
    if (value_.size() - lead < need) value_.resize(lead);
  }
  show();
  if (changed) changed(value_);
}

void TextEntry::start() {
  show();
}

void TextEntry::update() {
  engine::World& w = world();
  const engine::InputState& in = w.input();
  const engine::Vec2 canvas = engine::canvasSizeOf(gameObject());
  const engine::UiBox box = engine::layoutBox(gameObject(), canvas);
  // Without a press the focus stays as it was; with several in one frame the last one decides.
  for (const engine::Pointer& p : in.pointers)
    if (p.pressed) focused_ = box.contains(p.position);
  if (!focused_) {
    show();
    return;
  }
  blink_ += w.time().unscaledDeltaTime();
  bool edited = false;
  if (!in.typed.empty()) {
    insert(in.typed);
    edited = true;
  }
  for (int key : in.keysPressed) {
    if (key == SDL_SCANCODE_BACKSPACE && !value_.empty()) {
      // Whole UTF-8 characters go.
      size_t cut = value_.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(value_[cut]) & 0xC0) == 0x80) --cut;
      value_.resize(cut);
      edited = true;
      if (changed) changed(value_);
    } else if (key == SDL_SCANCODE_V && in.ctrlHeld) {
      insert(w.device().clipboardText());
      edited = true;
    } else if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && submitted) {
      submitted(value_);
    }
  }
  // Restarting the blink shows the caret at once after an edit; it is then on for 0.6 of each
  // second.
  if (edited) blink_ = 0;
  show();
}

void TextEntry::show() {
  engine::Text* text = gameObject().findComponent<engine::Text>();
  if (!text) return;
  const bool caret = focused_ && std::fmod(blink_, 1.0f) < 0.6f;
  if (value_.empty() && !focused_) {
    text->text = placeholder;
    text->color.a = 0.45f;
    return;
  }
  text->color.a = 1;
  // A long code shows its end, where the typing goes.
  constexpr size_t kShown = 44;
  std::string shown = value_.size() > kShown ? "..." + value_.substr(value_.size() - kShown) : value_;
  text->text = shown + (caret ? "|" : " ");
}

}  // namespace game
