// The one-line text field: focus by tap, typed and pasted text cleaned and cut to its length
// without splitting a character, Backspace by whole characters, Enter submits.
#include "game/editor_screens/text_entry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/test_world.h"

namespace {

using game::TextEntry;

// The fixture loads a scene holding one text field and feeds it raw pointer, key and typed-text
// input, one frame at a time, as a player would. Every input helper clears what it set after its
// frame, so a later frame does not see the same tap, key or text again. Tests then compare
// value(), the text the field holds, with shown(), the text drawn on screen. The two differ by
// design, since the placeholder and a trailing space appear only in the drawn text.
class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.loadSceneText("fieldscene", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "Field", "components": [
        {"type": "UiRect", "offset": [0, 0], "size": [400, 50]},
        {"type": "Text", "text": ""},
        {"type": "TextEntry", "placeholder": "code", "maxLength": 8}]}]}]})");
    t.frames(1);
    field = &t.object("Canvas/Field").component<TextEntry>();
  }
  // A tap needs two frames, the press in one and the release in the next, with the same pointer id
  // and place in both.
  void tapAt(engine::Vec2 at) {
    auto& in = t.world().input();
    in.pointers = {engine::Pointer{1, at, true, true, false}};
    t.frames(1);
    in.pointers = {engine::Pointer{1, at, false, false, true}};
    t.frames(1);
    in.pointers.clear();
  }
  void key(int scancode, bool ctrl = false) {
    auto& in = t.world().input();
    in.keysPressed = {scancode};
    in.ctrlHeld = ctrl;
    t.frames(1);
    in.keysPressed.clear();
    in.ctrlHeld = false;
  }
  void type(const std::string& text) {
    t.world().input().typed = text;
    t.frames(1);
    t.world().input().typed.clear();
  }
  std::string shown() { return t.object("Canvas/Field").component<engine::Text>().text; }

  testing_support::TestWorld t;
  TextEntry* field = nullptr;
};

TEST_F(TextEntryTest, TypingReachesTheFieldOnlyWhileItHasTheFocus) {
  type("abc");
  EXPECT_EQ(field->value(), "");
  EXPECT_EQ(shown(), "code");  // the placeholder
  tapAt({640, 360});           // on the field (centred on the canvas)
  EXPECT_TRUE(field->focused());
  type("abc");
  EXPECT_EQ(field->value(), "abc");
  tapAt({100, 100});  // elsewhere
  EXPECT_FALSE(field->focused());
  type("d");
  EXPECT_EQ(field->value(), "abc");
  // The drawn text carries a space after the value even without focus, while value() stays exactly
  // "abc".
  EXPECT_EQ(shown(), "abc ");
}

struct InsertRow {
  const char* reason;
  std::string start, insert, want;
};

TEST_F(TextEntryTest, InsertedTextIsCleanedAndCutAtTheLength) {
  // Lengths are counted in bytes: 7 + 2 = 9 is over 8, so the letter goes whole, while 6 + 2 = 8
  // fits. The last input is joined from pieces because a NUL would end a literal early, and
  // "\x7fb" would be read as one longer hex escape.
  const std::vector<InsertRow> rows = {
      {"a pasted line break and tab go", "", "AB\r\nC\tD", "ABCD"},
      {"cut at 8 bytes", "", "0123456789", "01234567"},
      {"a two-byte letter that does not fit is left out whole", "abcdefg", "\xC3\xA9", "abcdefg"},
      {"a two-byte letter that fits stays", "abcdef", "\xC3\xA9", "abcdef\xC3\xA9"},
      {"a three-byte sign cut after its first byte goes whole", "abcdef", "\xE2\x82\xAC", "abcdef"},
      {"DEL and NUL go", "", std::string("a\x7f") + '\0' + "b", "ab"},
  };
  for (const InsertRow& r : rows) {
    SCOPED_TRACE(r.reason);
    field->setValue(r.start);
    // insert() is called directly and works without a tap first; only typed input depends on the
    // focus.
    field->insert(r.insert);
    EXPECT_EQ(field->value(), r.want);
  }
}

TEST_F(TextEntryTest, BackspaceTakesWholeCharactersAndCtrlVPastesTheClipboard) {
  tapAt({640, 360});
  type("a\xC3\xA9");
  key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(field->value(), "a");
  t.device().setClipboardText("XY\n");
  key(SDL_SCANCODE_V, true);
  EXPECT_EQ(field->value(), "aXY");
  key(SDL_SCANCODE_V);  // V alone is a letter typed through the text events, not a paste
  EXPECT_EQ(field->value(), "aXY");
}

TEST_F(TextEntryTest, EnterSubmitsTheText) {
  // The starting text tells a callback that never ran from one that was handed an empty string.
  std::string submitted = "(none)";
  field->submitted = [&](const std::string& s) { submitted = s; };
  tapAt({640, 360});
  type("FC1");
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(submitted, "FC1");
}

}  // namespace
