// Player settings: named, typed values with defaults (volumes, controls, view switches),
// kept apart from the game's preference store.
//
// Names are dotted lower case ("volume.master", "key.accelerate", "view.guide-lines"). A
// setting is defined once, with its type, default and accepted values, before it is read;
// reading or setting an undefined name throws std::out_of_range naming it. Values are set
// from text (the console, the settings file) or typed; a value outside what the setting
// accepts throws std::invalid_argument saying what it accepts, and changes nothing.
//
// Listeners run right after a value changes (on the calling thread, the main loop), so a
// volume reaches the mixer and a quality change reaches the renderer at once.
//
// One Settings lives per World, reached with Settings::of(world); the app loads it from the
// settings file and saves it after each change (settings_file.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class World;

class Settings {
 public:
  enum class Type { Bool, Int, Choice, Text };

  struct Definition {
    std::string name;
    Type type = Type::Bool;
    std::string defaultValue;          // in text form: "on"/"off", "42", a choice, any text
    int minValue = 0, maxValue = 0;    // Int only, inclusive
    std::vector<std::string> choices;  // Choice only
    // Text only, optional: returns the canonical form of a value, or "" with `why` saying
    // what the setting accepts. Not compared when a name is defined again.
    std::function<std::string(const std::string& value, std::string* why)> normalise;
  };

  // The World's settings (created empty on first use).
  static Settings& of(World& world);

  // Defining an existing name again with the same definition does nothing; with another
  // definition it throws std::logic_error.
  void defineBool(const std::string& name, bool defaultValue);
  void defineInt(const std::string& name, int defaultValue, int minValue, int maxValue);
  void defineChoice(const std::string& name, const std::string& defaultValue,
                    std::vector<std::string> choices);
  void defineText(const std::string& name, const std::string& defaultValue,
                  std::function<std::string(const std::string&, std::string*)> normalise = {});

  bool defined(const std::string& name) const { return entries_.count(name) != 0; }
  const Definition& definition(const std::string& name) const;
  // Every defined name, sorted.
  std::vector<std::string> names() const;

  // The value in text form ("on"/"off" for a Bool).
  const std::string& get(const std::string& name) const;
  bool getBool(const std::string& name) const;
  int getInt(const std::string& name) const;

  // Sets from text; a Bool takes on/off, true/false or 1/0. Throws as described above.
  void set(const std::string& name, const std::string& value);
  void setBool(const std::string& name, bool value) { set(name, value ? "on" : "off"); }
  void setInt(const std::string& name, int value) { set(name, std::to_string(value)); }
  // Back to the default value.
  void reset(const std::string& name);
  void resetAll();

  // Whether `value` is acceptable for `name`; when not, `why` says what the setting accepts.
  [[nodiscard]] bool accepts(const std::string& name, const std::string& value, std::string* why) const;

  // Counts every change of a value and every new name: what a reader took from the settings
  // still holds while this count stays what it was then, so a value read every frame can be
  // read again only when it may have changed.
  uint64_t changes() const { return changes_; }

  // Called after any value changes, with its name. Returns an id for removeListener.
  using Listener = std::function<void(const std::string& name)>;
  int addListener(Listener fn);
  void removeListener(int id);

 private:
  struct Entry {
    Definition def;
    std::string value;
  };
  Entry& entry(const std::string& name);
  const Entry& entry(const std::string& name) const;
  void define(Definition def);
  std::string normalised(const Entry& e, const std::string& value, std::string* why) const;

  std::map<std::string, Entry> entries_;
  std::map<int, Listener> listeners_;
  int nextListener_ = 1;
  uint64_t changes_ = 0;
};

}  // namespace engine
