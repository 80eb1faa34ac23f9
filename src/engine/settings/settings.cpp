/*
 * Keeps a World's named settings as canonical text and tells listeners when one changes. The typed
 * define calls all build a Definition for define(), and every value, default or new, passes
 * through normalised() before it is stored, so the getters need not check the text again. After
 * definition a stored value changes only in set(), which reset() and resetAll() also use. The
 * Settings and its optional SettingsFile live together in one WorldSystem, whose lateFrame drives
 * the file's delayed writing.
 */
#include "engine/settings/settings.h"

#include <algorithm>
#include <charconv>

#include "engine/core/world.h"
#include "engine/settings/settings_file.h"

namespace engine {
namespace {

// The World owns its systems; settings ride along as one so the core needs no knowledge of
// them.
class SettingsSystem : public WorldSystem {
 public:
  Settings settings;
  std::unique_ptr<SettingsFile> file;  // after `settings`: it goes first, writing what is due
  void lateFrame(World&) override {
    if (file) file->frameEnded();
  }
};

// Settings::of() and useSettingsFile() both come through here, so they reach the same Settings
// whichever is called first.
SettingsSystem& systemOf(World& world) {
  if (auto* s = world.findSystem<SettingsSystem>()) return *s;
  return world.addSystem(std::make_unique<SettingsSystem>());
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) s += (i ? ", " : "") + words[i];
  return s;
}

}  // namespace

Settings& Settings::of(World& world) {
  return systemOf(world).settings;
}

void useSettingsFile(World& world, const std::filesystem::path& file) {
  SettingsSystem& s = systemOf(world);
  // The old file must go before the new one is built: its destructor writes a pending change,
  // which the new file has to see if both use the same path, and its listener must not hear the
  // values the new one loads.
  s.file.reset();
  s.file = std::make_unique<SettingsFile>(s.settings, file, world.log());
}

void Settings::define(Definition def) {
  auto it = entries_.find(def.name);
  if (it != entries_.end()) {
    const Definition& old = it->second.def;
    // Compares the default as it was given, not its canonical form. A std::function has no
    // equality test, so normalise takes no part. An equal definition leaves the current value
    // alone.
    if (old.type != def.type || old.defaultValue != def.defaultValue ||
        old.minValue != def.minValue || old.maxValue != def.maxValue || old.choices != def.choices)
      throw std::logic_error("setting '" + def.name + "' is defined twice, differently");
    return;
  }
  Entry e{def, def.defaultValue};
  std::string why;
  // The default meets the same test as later values: a default of 12 with a range of 0 to 10
  // throws here, before anything is stored.
  e.value = normalised(e, def.defaultValue, &why);
  if (!why.empty()) throw std::logic_error("setting '" + def.name + "': its default " + why);
  entries_.emplace(def.name, std::move(e));
  ++changes_;
}

void Settings::defineBool(const std::string& name, bool defaultValue) {
  define({name, Type::Bool, defaultValue ? "on" : "off", 0, 0, {}, {}});
}

void Settings::defineInt(const std::string& name, int defaultValue, int minValue, int maxValue) {
  define({name, Type::Int, std::to_string(defaultValue), minValue, maxValue, {}, {}});
}

void Settings::defineChoice(const std::string& name, const std::string& defaultValue,
                            std::vector<std::string> choices) {
  define({name, Type::Choice, defaultValue, 0, 0, std::move(choices), {}});
}

void Settings::defineText(const std::string& name, const std::string& defaultValue,
                          std::function<std::string(const std::string&, std::string*)> normalise) {
  define({name, Type::Text, defaultValue, 0, 0, {}, std::move(normalise)});
}

Settings::Entry& Settings::entry(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) throw std::out_of_range("no setting named '" + name + "'");
  return it->second;
}

const Settings::Entry& Settings::entry(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) throw std::out_of_range("no setting named '" + name + "'");
  return it->second;
}

const Settings::Definition& Settings::definition(const std::string& name) const {
  return entry(name).def;
}

std::vector<std::string> Settings::names() const {
  std::vector<std::string> out;
  for (const auto& [name, e] : entries_) out.push_back(name);
  return out;
}

// The reference stays valid while the Settings lives, as map nodes do not move and entries are not
// erased, but its text changes with the next set().
const std::string& Settings::get(const std::string& name) const {
  return entry(name).value;
}

bool Settings::getBool(const std::string& name) const {
  const Entry& e = entry(name);
  if (e.def.type != Type::Bool) throw std::logic_error("setting '" + name + "' is not on/off");
  return e.value == "on";
}

int Settings::getInt(const std::string& name) const {
  const Entry& e = entry(name);
  if (e.def.type != Type::Int) throw std::logic_error("setting '" + name + "' is not a number");
  // The stored text came from std::to_string of an int in normalised(), so this parse cannot fail.
  return std::stoi(e.value);
}

// The canonical text of `value` for the entry, or "" with `why` set when it is not accepted.
std::string Settings::normalised(const Entry& e, const std::string& value, std::string* why) const {
  // Callers judge success by an empty `why`, not by the returned text, because "" is a valid Text
  // value.
  why->clear();
  switch (e.def.type) {
    case Type::Bool:
      if (value == "on" || value == "true" || value == "1") return "on";
      if (value == "off" || value == "false" || value == "0") return "off";
      *why = "takes on or off, not '" + value + "'";
      return "";
    case Type::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars stops at the first non-digit, so the end check is what refuses "12px". Text too
      // large for an int is refused through `ec`.
      if (ec != std::errc() || p != value.data() + value.size() || v < e.def.minValue ||
          v > e.def.maxValue) {
        *why = "takes a whole number from " + std::to_string(e.def.minValue) + " to " +
               std::to_string(e.def.maxValue) + ", not '" + value + "'";
        return "";
      }
      // Written back from the number, so "007" is stored as "7".
      return std::to_string(v);
    }
    case Type::Choice:
      if (std::find(e.def.choices.begin(), e.def.choices.end(), value) != e.def.choices.end())
        return value;
      *why = "takes one of " + joined(e.def.choices) + ", not '" + value + "'";
      return "";
    case Type::Text:
      // The settings file holds one setting per line, so a line break would split the value when
      // it is read back.
      if (value.find_first_of("\n\r") != std::string::npos) {
        *why = "takes one line of text";
        return "";
      }
      if (e.def.normalise) return e.def.normalise(value, why);
      return value;
  }
  return value;
}

bool Settings::accepts(const std::string& name, const std::string& value, std::string* why) const {
  std::string ignored;
  // `why` may be null. An undefined name throws std::out_of_range here instead of giving false.
  normalised(entry(name), value, why ? why : &ignored);
  return why ? why->empty() : ignored.empty();
}

void Settings::set(const std::string& name, const std::string& value) {
  Entry& e = entry(name);
  std::string why;
  std::string v = normalised(e, value, &why);
  if (!why.empty()) throw std::invalid_argument("setting '" + name + "' " + why);
  // Compared in canonical form: setting "true" on a Bool that holds "on" neither counts as a
  // change nor calls listeners.
  if (v == e.value) return;
  e.value = std::move(v);
  ++changes_;
  // Over a copy: a listener may add or remove listeners.
  auto listeners = listeners_;
  // The value and count are already updated, so listeners read the new state. They run in the
  // order they were added; one added during this round waits for the next change, and one removed
  // during it still gets this call.
  for (auto& [id, fn] : listeners) fn(name);
}

void Settings::reset(const std::string& name) {
  set(name, entry(name).def.defaultValue);
}

void Settings::resetAll() {
  // names() returns a copy, so a listener may define settings during the loop. Listeners hear of
  // each changed setting separately.
  for (const std::string& n : names()) reset(n);
}

int Settings::addListener(Listener fn) {
  listeners_[nextListener_] = std::move(fn);
  // Ids start at 1 and only grow, so a removed listener's id is not handed out again.
  return nextListener_++;
}

void Settings::removeListener(int id) {
  listeners_.erase(id);
}

}  // namespace engine
