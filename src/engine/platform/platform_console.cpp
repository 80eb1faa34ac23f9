#include "engine/platform/platform_console.h"

#include <set>

#include "engine/automation/console.h"
#include "engine/platform/key_bindings.h"
#include "engine/platform/headless.h"

namespace engine {

namespace {

// The keys a script holds down (`key NAME down|up`), read through the player's bindings as
// the window's keyboard is: each frame they make the drive command and the held actions.
class ScriptKeyboard : public WorldSystem {
 public:
  std::set<SDL_Scancode> held;
  bool wasHolding = false;
  void frameStarted(World& world) override {
    if (held.empty() && !wasHolding) return;
    wasHolding = !held.empty();
    const KeyBindings& b = KeySettings::of(world).bindings();
    InputState& in = world.input();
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
  // As the window reports it: the keys and pointers are let go and the loss is counted.
  console.addCommand("lose-focus", 0, 0, [](Console& c, const Console::Args&) {
    InputState& in = c.world().input();
    in.pointers.clear();
    in.keys = {};
    ++in.focusLosses;
  });
}

}  // namespace engine
