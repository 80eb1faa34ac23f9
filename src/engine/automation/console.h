// The script console: runs a script of commands against a World, one command per line.
//
// The command language is a public interface (documented in README.md): words split on
// spaces, "double quotes" around a word with spaces ("" is the empty word), '#' starts a
// comment. Exit status: 0 when every command ran and every expectation held; 1 at the first
// failed expectation ("FILE:LINE: expected QUERY = WANT, got HAVE"); 2 for a malformed
// command or an unknown object, class, field or operation ("FILE:LINE: error: ...").
//
// The core language (running frames, events, state, expectations, queries on objects) is
// registered here (core_commands.cpp); every engine package adds the commands and queries of
// what it drives with addCommand / addQuery from its own *_console.cpp (the UI's taps, the
// ads, the car, the window), so the core stays small and depends on nothing above it.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class CaptureSink;

// A malformed command or an unknown name: exit status 2.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A TARGET that names no object (yet): `until` keeps waiting on it, the rest fail at once.
class UnknownTarget : public ConsoleError {
 public:
  using ConsoleError::ConsoleError;
};

// A failed expectation: exit status 1.
class ExpectationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Console {
 public:
  using Args = std::vector<std::string>;
  using Query = std::function<std::string(Console&, const Args&)>;
  using Command = std::function<void(Console&, const Args&)>;

  // `runFrame` runs one frame of the given unscaled length (the headless default calls
  // World::runFrame; the windowed platform also draws and presents).
  Console(World& world, std::ostream& out, std::ostream& err,
          std::function<void(float)> runFrame = {});
  ~Console();

  // The scene built by the first frame ("MAINMENU" unless changed before it).
  void setFirstScene(std::string name) { firstScene_ = std::move(name); }
  // Runs the script; returns the exit status.
  int run(std::istream& script, const std::string& fileName);
  // Runs one line (for tests); throws ConsoleError or ExpectationFailed.
  void execute(const std::string& line);

  // Registers a query taking exactly `arity` words, or a command taking minArgs..maxArgs.
  void addQuery(const std::string& name, int arity, Query fn);
  void addCommand(const std::string& name, int minArgs, int maxArgs, Command fn);

  // --- For commands and queries ---
  World& world() { return world_; }
  std::ostream& out() { return out_; }
  // Resolves a TARGET: an object path, "@CLASS", "@CLASS.FIELD" or "@CLASS.FIELD[I]".
  GameObject& target(const std::string& word);
  GameObject* findTarget(const std::string& word);  // nullptr when nothing matches
  const ClassInfo& classNamed(const std::string& name);
  template <typename T>
  T& componentOn(const std::string& word, const char* what) {
    GameObject& o = target(word);
    if (T* c = o.findComponent<T>()) return *c;
    throw ConsoleError("object '" + o.path() + "' has no " + what);
  }
  void runFrames(long count);
  float frameLength() const { return dt_; }
  bool started() const { return started_; }
  // Evaluates a query given as words (name first).
  std::string evaluate(const Args& words, size_t& used);
  // How many of `words` the query at their front takes (its name included); checks the name
  // and the number of words without evaluating anything.
  size_t queryLength(const Args& words) const;
  static float parseFloat(const std::string& word, const char* what);
  static long parseInt(const std::string& word, const char* what);
  static bool parseOnOff(const std::string& word);

  // The object of the physics body an object's collider belongs to (set by the physics
  // module); `enter` and `collide` report it with injected events.
  std::function<GameObject*(GameObject&)> bodyOf;

 private:
  void startIfNeeded();
  void afterFrame();
  // The core language, by group (core_commands.cpp).
  void registerCore();
  void registerRunning();
  void registerEvents();
  void registerState();
  void registerOutput();
  void registerQueries();

  struct QueryEntry {
    int arity;
    Query fn;
  };
  struct CommandEntry {
    int minArgs, maxArgs;
    Command fn;
  };

  World& world_;
  std::ostream& out_;
  std::ostream& err_;
  std::function<void(float)> runFrame_;
  std::unique_ptr<CaptureSink> capture_;
  std::map<std::string, QueryEntry> queries_;
  std::map<std::string, CommandEntry> commands_;
  std::string firstScene_ = "MAINMENU";
  bool started_ = false;
  bool quit_ = false;
  float dt_ = 1.0f / 60.0f;
};

// Splits a script line into words (quotes, comments); throws ConsoleError on an open quote.
std::vector<std::string> splitScriptLine(const std::string& line);
// Words [from, to) as a script would write them (quoted where they hold a space).
std::string joinScriptWords(const Console::Args& words, size_t from, size_t to);

}  // namespace engine
