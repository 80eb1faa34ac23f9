/*
 * Keeps the player's keys in two forms, a table with two key slots per action and one text setting
 * per action, and converts between them. The settings are the source: a rebind reads them into a
 * table, changes that and writes back the affected texts. KeySettings listens for changes to these
 * settings, takes the changed action's keys from the others and then reads its whole table anew.
 * The settings must be defined before they are read, which is the order its constructor keeps.
 */
#include "engine/platform/key_bindings.h"

#include "engine/settings/settings.h"

namespace engine {

std::array<KeyBindings::Keys, kActionCount> KeyBindings::defaults() {
  std::array<Keys, kActionCount> k{};
  for (Keys& keys : k) keys.fill(SDL_SCANCODE_UNKNOWN);
  auto set = [&](Action a, SDL_Scancode first, SDL_Scancode second = SDL_SCANCODE_UNKNOWN) {
    k[static_cast<size_t>(a)] = {first, second};
  };
  set(Action::Accelerate, SDL_SCANCODE_UP, SDL_SCANCODE_W);
  set(Action::Brake, SDL_SCANCODE_DOWN, SDL_SCANCODE_S);
  set(Action::Left, SDL_SCANCODE_LEFT, SDL_SCANCODE_A);
  set(Action::Right, SDL_SCANCODE_RIGHT, SDL_SCANCODE_D);
  set(Action::Handbrake, SDL_SCANCODE_SPACE);
  set(Action::Camera, SDL_SCANCODE_C);
  set(Action::Rewind, SDL_SCANCODE_BACKSPACE);
  set(Action::Pause, SDL_SCANCODE_P);
  set(Action::Restart, SDL_SCANCODE_R);
  set(Action::Back, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK);
  return k;
}

// Turning SDL_SCANCODE_UNKNOWN away first matters because it also marks an empty slot: otherwise
// an unknown key would match the first action with a free slot.
Action KeyBindings::actionOf(SDL_Scancode key) const {
  if (key == SDL_SCANCODE_UNKNOWN) return Action::Count;
  for (size_t a = 0; a < kActionCount; ++a)
    for (SDL_Scancode k : keys[a])
      if (k == key) return static_cast<Action>(a);
  return Action::Count;
}

// A key the action already has changes nothing, not even the order. Otherwise the key's old slot
// is emptied, the first key moves to second place and the old second is dropped. With the
// defaults, binding C to Accelerate turns Up, W into C, Up, leaves Camera without a key and
// returns Camera.
Action KeyBindings::bind(Action action, SDL_Scancode key) {
  Action from = actionOf(key);
  if (from == action) return Action::Count;
  if (from != Action::Count)
    for (SDL_Scancode& k : of(from))
      if (k == key) k = SDL_SCANCODE_UNKNOWN;
  Keys& mine = of(action);
  mine[1] = mine[0];
  mine[0] = key;
  return from;
}

}  // namespace engine

namespace engine {
namespace {

constexpr const char* kSeparator = ", ";

}  // namespace

// Empty slots are skipped, so a table row of none and W gives "W", and reading that back puts W in
// the first slot.
std::string keysText(const KeyBindings::Keys& keys) {
  std::string out;
  for (SDL_Scancode k : keys) {
    if (k == SDL_SCANCODE_UNKNOWN) continue;
    if (!out.empty()) out += kSeparator;
    out += SDL_GetScancodeName(k);
  }
  return out;
}

// The keys are cleared first and filled as names are read, so after a failure they still hold
// those read before the bad name. Empty text is valid and means no keys.
bool parseKeys(const std::string& text, KeyBindings::Keys* keys, std::string* why) {
  keys->fill(SDL_SCANCODE_UNKNOWN);
  size_t count = 0, from = 0;
  while (from < text.size()) {
    // A key may be named "," itself: a separator starts after at least one character.
    size_t cut = text.find(kSeparator, from + 1);
    // For ",, Up" the search from index 1 cuts at 1, which gives the name ","; reading goes on at
    // 3, past the two-character separator, with "Up".
    std::string name = text.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    from = cut == std::string::npos ? text.size() : cut + 2;
    SDL_Scancode k = SDL_GetScancodeFromName(name.c_str());
    if (k == SDL_SCANCODE_UNKNOWN) {
      *why = "takes SDL key names such as Up or W, up to two joined by \", \"; '" + name +
             "' names no key";
      return false;
    }
    // This test comes before the one for repeats, so "Up, Up" is accepted as one key while "Up, W,
    // Up" is refused.
    if (count == KeyBindings::kKeysPerAction) {
      *why = "takes at most two keys, not '" + text + "'";
      return false;
    }
    bool repeated = false;
    for (size_t i = 0; i < count; ++i) repeated = repeated || (*keys)[i] == k;
    if (!repeated) (*keys)[count++] = k;
  }
  return true;
}

std::string keySettingName(Action action) {
  return std::string("key.") + actionName(action);
}

void defineKeySettings(Settings& settings) {
  const auto defaults = KeyBindings::defaults();
  for (size_t a = 0; a < kActionCount; ++a)
    settings.defineText(keySettingName(static_cast<Action>(a)), keysText(defaults[a]),
                        [](const std::string& value, std::string* why) -> std::string {
                          // Returns the text in its normal form, so "Up, Up" becomes "Up". An
                          // empty result can also mean a valid setting without keys; `why` is
                          // written only on a refusal.
                          KeyBindings::Keys keys;
                          if (!parseKeys(value, &keys, why)) return "";
                          return keysText(keys);
                        });
}

KeyBindings keyBindingsFrom(const Settings& settings) {
  KeyBindings b;
  for (size_t a = 0; a < kActionCount; ++a) {
    std::string why;
    // parseKeys clears the row first, so the defaults that `b` starts with do not show through an
    // empty setting.
    parseKeys(settings.get(keySettingName(static_cast<Action>(a))), &b.keys[a], &why);
  }
  return b;
}

Action bindKeySetting(Settings& settings, Action action, SDL_Scancode key) {
  KeyBindings b = keyBindingsFrom(settings);
  Action from = b.bind(action, key);
  // The other action first, so the key is never bound twice, even for a listener.
  if (from != Action::Count) settings.set(keySettingName(from), keysText(b.of(from)));
  settings.set(keySettingName(action), keysText(b.of(action)));
  return from;
}

void resetKeySettings(Settings& settings) {
  for (size_t a = 0; a < kActionCount; ++a)
    settings.reset(keySettingName(static_cast<Action>(a)));
}

KeySettings& KeySettings::of(World& world) {
  if (auto* k = world.findSystem<KeySettings>()) return *k;
  return world.addSystem(std::make_unique<KeySettings>(world));
}

KeySettings::KeySettings(World& world) {
  Settings& settings = Settings::of(world);
  defineKeySettings(settings);
  bindings_ = keyBindingsFrom(settings);
  // Lives as long as the World and its settings.
  settings.addListener([this, &settings](const std::string& name) {
    if (name.rfind("key.", 0) != 0) return;
    Action changed = Action::Count;
    for (size_t a = 0; a < kActionCount; ++a)
      if (keySettingName(static_cast<Action>(a)) == name) changed = static_cast<Action>(a);
    if (changed == Action::Count) return;
    // A key the changed action now has is taken from every other action.
    KeyBindings::Keys mine = keyBindingsFrom(settings).of(changed);
    // Example: when Accelerate is set to "C", Camera's "C" is rewritten as "".
    for (size_t a = 0; a < kActionCount; ++a) {
      if (static_cast<Action>(a) == changed) continue;
      KeyBindings::Keys theirs;
      std::string why;
      const std::string other = keySettingName(static_cast<Action>(a));
      parseKeys(settings.get(other), &theirs, &why);
      KeyBindings::Keys kept{};
      kept.fill(SDL_SCANCODE_UNKNOWN);
      size_t n = 0;
      for (SDL_Scancode k : theirs)
        if (k != SDL_SCANCODE_UNKNOWN && k != mine[0] && k != mine[1]) kept[n++] = k;
      // Both arrays have their keys packed to the front, so they differ only when a key was taken,
      // and settings without a conflict are not written again.
      if (kept != theirs) settings.set(other, keysText(kept));
    }
    // Read only after the loop, so that the table includes the keys just taken from other actions.
    bindings_ = keyBindingsFrom(settings);
  });
}

}  // namespace engine
