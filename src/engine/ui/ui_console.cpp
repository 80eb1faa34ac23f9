/*
 * Registers console commands and queries that press buttons and read or set what images, labels
 * and buttons show. A command finds its component, checks that the button is shown and usable and
 * that the world is not suspended, and only then calls Button::press directly, with no pointer
 * involved. A bad request (no such component or operation) is a ConsoleError, while a button in
 * the wrong state is an ExpectationFailed worded as expected against got.
 */
#include "engine/ui/ui_console.h"

#include "engine/automation/console.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace engine {

void addUiConsoleCommands(Console& console) {
  using Args = Console::Args;
  Console& c0 = console;
  // The player's taps: a button is pressed only as a player could press it (shown, usable,
  // not under a full-screen ad).
  c0.addCommand("press", 1, 1, [](Console& c, const Args& a) {
    GameObject& o = c.target(a[0]);
    Button* b = o.findComponent<Button>();
    if (!b) throw ConsoleError("object '" + o.path() + "' has no Button");
    if (!o.activeInHierarchy() || !b->isActiveAndEnabled())
      throw ExpectationFailed("button " + a[0] + " to be shown, got hidden");
    if (!b->usable()) throw ExpectationFailed("button " + a[0] + " to be usable, got unusable");
    if (c.world().suspended())
      throw ExpectationFailed("button " + a[0] +
                              " to be reachable, got covered by a full-screen ad");
    b->press();
  });
  // The back key, as Esc or a phone's back button: down for one frame, which runs.
  c0.addCommand("back", 0, 0, [](Console& c, const Args&) {
    c.world().input().back = true;
    c.runFrames(1);
    c.world().input().back = false;
  });
  c0.addCommand("tap", 1, 1, [](Console& c, const Args& a) {
    // The first dot splits the argument, so "Shop.open" gives class Shop and operation open.
    size_t dot = a[0].find('.');
    if (dot == std::string::npos) throw ConsoleError("expected CLASS.OPERATION, got " + a[0]);
    const ClassInfo& cls = c.classNamed(a[0].substr(0, dot));
    std::string op = a[0].substr(dot + 1);
    // Checked before the search, so a misspelt operation is reported with the valid names and not
    // as a missing button.
    if (!cls.findOperation(op))
      throw ConsoleError("class " + cls.name + " has no operation '" + op +
                         "' (operations: " + cls.operationNames() + ")");
    Button* top = nullptr;
    c.world().forEachObject([&](GameObject& o) {
      Button* b = o.findComponent<Button>();
      if (!b || !o.activeInHierarchy() || !b->isActiveAndEnabled() || !b->usable()) return;
      // Each match overwrites the one before, so with several matching buttons the last one
      // visited is pressed.
      for (const OperationCall& call : b->onClick)
        if (call.className == cls.name && call.operation == op) top = b;
    });
    if (!top) throw ExpectationFailed("a shown, usable button calling " + a[0] + ", got none");
    if (c.world().suspended())
      throw ExpectationFailed("a button calling " + a[0] +
                              " to be reachable, got covered by a full-screen ad");
    top->press();
  });
  c0.addCommand("set-fill", 2, 2, [](Console& c, const Args& a) {
    // setFillAmount clamps, so an amount of 1.5 is stored as 1 and the fill query then answers 1.
    c.componentOn<Image>(a[0], "Image").setFillAmount(Console::parseFloat(a[1], "the fill amount"));
  });
  c0.addQuery("text", 1,
              [](Console& c, const Args& a) { return c.componentOn<Text>(a[0], "Text").text; });
  c0.addQuery("fill", 1, [](Console& c, const Args& a) {
    return detail::formatNumber(c.componentOn<Image>(a[0], "Image").fillAmount());
  });
  c0.addQuery("usable", 1, [](Console& c, const Args& a) {
    return std::string(c.componentOn<Button>(a[0], "Button").usable() ? "true" : "false");
  });
}

}  // namespace engine
