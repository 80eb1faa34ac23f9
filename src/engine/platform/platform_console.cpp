#include "engine/platform/platform_console.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/automation/console.h"
#include "engine/platform/key_bindings.h"
#include "engine/platform/headless.h"

namespace engine {

namespace {

// The keys a script holds down (`key NAME down|up`), read through the player's bindings as
// the window's keyboard is: each frame they make the drive command, the held actions and the
// modifiers, and a key that went down since the last frame is among the frame's pressed keys.
class ScriptKeyboard : public WorldSystem {
 public:
  std::set<SDL_Scancode> held;
  bool wasHolding = false;
  void frameStarted(World& world) override {
    InputState& in = world.input();
    for (SDL_Scancode k : pushed_) std::erase(in.keysPressed, static_cast<int>(k));
    pushed_.clear();
    for (SDL_Scancode k : held)
      if (!seen_.count(k)) {
        in.keysPressed.push_back(k);
        pushed_.push_back(k);
      }
    seen_ = held;
    if (held.empty() && !wasHolding) return;
    wasHolding = !held.empty();
    in.shiftHeld = held.count(SDL_SCANCODE_LSHIFT) || held.count(SDL_SCANCODE_RSHIFT);
    in.ctrlHeld = held.count(SDL_SCANCODE_LCTRL) || held.count(SDL_SCANCODE_RCTRL);
    const KeyBindings& b = KeySettings::of(world).bindings();
    for (size_t a = 0; a < kActionCount; ++a) {
      bool down = false;
      for (SDL_Scancode k : b.keys[a]) down = down || (k != SDL_SCANCODE_UNKNOWN && held.count(k));
      in.actions[a].pressed = down && !in.actions[a].held;
      in.actions[a].held = down;
    }
    auto on = [&](Action a) { return in.action(a).held; };
    DriveCommand d;
    d.throttle = on(Action::Accelerate) ? 1.0f : 0.0f;
    d.brake = on(Action::Brake) ? 1.0f : 0.0f;
    d.steer = (on(Action::Right) ? 1.0f : 0.0f) - (on(Action::Left) ? 1.0f : 0.0f);
    d.handbrake = on(Action::Handbrake);
    in.keys = d;
  }

 private:
  std::set<SDL_Scancode> seen_;         // held at the last frame
  std::vector<SDL_Scancode> pushed_;    // what this added to the last frame's pressed keys
};

// Text a script types (`type TEXT`): it arrives as the next frame's typed text.
class ScriptTyping : public WorldSystem {
 public:
  std::string pending;
  void frameStarted(World& world) override {
    if (typedLast_) world.input().typed.clear();
    typedLast_ = !pending.empty();
    if (typedLast_) world.input().typed = std::exchange(pending, {});
  }

 private:
  bool typedLast_ = false;
};

}  // namespace

HeadlessDevice* scriptableDevice(DeviceServices& device) {
  if (auto* h = dynamic_cast<HeadlessDevice*>(&device)) return h;
  if (auto* real = dynamic_cast<HoldsHeadlessDevice*>(&device)) return &real->headless();
  return nullptr;
}

void addPlatformConsoleCommands(Console& console) {
  console.addCommand("network", 1, 1, [](Console& c, const Console::Args& a) {
    HeadlessDevice* d = scriptableDevice(c.world().device());
    if (!d) throw ConsoleError("this platform's network cannot be switched from a script");
    d->overrideNetwork(Console::parseOnOff(a[0]) ? NetworkReachability::ViaLocalNetwork
                                                 : NetworkReachability::NotReachable);
  });
  console.addCommand("key", 2, 2, [](Console& c, const Console::Args& a) {
    const SDL_Scancode k = SDL_GetScancodeFromName(a[0].c_str());
    if (k == SDL_SCANCODE_UNKNOWN)
      throw ConsoleError("key: '" + a[0] + "' names no key (SDL key names such as Up or W)");
    auto* keyboard = c.world().findSystem<ScriptKeyboard>();
    if (!keyboard) keyboard = &c.world().addSystem(std::make_unique<ScriptKeyboard>());
    if (a[1] == "down")
      keyboard->held.insert(k);
    else if (a[1] == "up")
      keyboard->held.erase(k);
    else
      throw ConsoleError("key takes down or up, not '" + a[1] + "'");
  });
  console.addCommand("type", 1, 1, [](Console& c, const Console::Args& a) {
    auto* typing = c.world().findSystem<ScriptTyping>();
    if (!typing) typing = &c.world().addSystem(std::make_unique<ScriptTyping>());
    typing->pending += a[0];
    c.runFrames(1);
  });
  console.addCommand("set-clipboard", 1, 1, [](Console& c, const Console::Args& a) {
    c.world().device().setClipboardText(a[0]);
  });
  console.addQuery("clipboard", 0,
                   [](Console& c, const Console::Args&) { return c.world().device().clipboardText(); });
  // As the window reports it: the keys and pointers are let go and the loss is counted.
  console.addCommand("lose-focus", 0, 0, [](Console& c, const Console::Args&) {
    InputState& in = c.world().input();
    in.pointers.clear();
    in.keys = {};
    ++in.focusLosses;
  });
}

}  // namespace engine
