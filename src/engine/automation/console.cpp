/*
 * Turns script lines into calls on a World. A line is split into words, the first word picks a
 * handler from a map, and the handler gets the rest, calling back into the console to resolve
 * targets, evaluate queries and run frames. Failures travel as exceptions from wherever they arise
 * up to the script loop, which alone turns them into an exit status. The first scene is built only
 * when the first frame is asked for, so commands before that can still change the setup.
 */
#include "engine/automation/console.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/float_chars.h"

namespace engine {
namespace {

// Thrown after a frame in which the device asked to quit. It unwinds through the running command
// to run(), which ends with status 0 and leaves the remaining lines unexecuted.
struct QuitRequested {};

std::string quoteIfNeeded(const std::string& w) {
  if (w.empty()) return "\"\"";
  return w.find(' ') == std::string::npos ? w : "\"" + w + "\"";
}

}  // namespace

std::string joinScriptWords(const Console::Args& words, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < words.size(); ++i)
    s += (i > from ? " " : "") + quoteIfNeeded(words[i]);
  return s;
}

// A '#' counts only where a word would begin: a#b is one word, and a '#' inside quotes is kept.
// Quotes have no escape, so a word cannot hold one after an opening quote.
std::vector<std::string> splitScriptLine(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) throw ConsoleError("a closing \" is missing");
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
      // Without this check, "a"b would quietly become two words.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        throw ConsoleError("a quoted word must end at a space");
    } else {
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      word = line.substr(i, end - i);
      i = end;
    }
    words.push_back(word);
  }
  return words;
}

Console::Console(World& world, std::ostream& out, std::ostream& err,
                 std::function<void(float)> runFrame)
    : world_(world), out_(out), err_(err), runFrame_(std::move(runFrame)) {
  // The default captures `this`, which stays valid because a Console can be neither copied nor
  // moved.
  if (!runFrame_) runFrame_ = [this](float dt) { world_.runFrame(dt); };
  capture_ = std::make_unique<CaptureSink>(world_.log());
  registerCore();
}

// Defined here because the header only forward-declares CaptureSink, and unique_ptr needs the
// complete type to delete it.
Console::~Console() = default;

// Registering a name again replaces the earlier entry; addCommand does the same.
void Console::addQuery(const std::string& name, int arity, Query fn) {
  queries_[name] = {arity, std::move(fn)};
}

void Console::addCommand(const std::string& name, int minArgs, int maxArgs, Command fn) {
  commands_[name] = {minArgs, maxArgs, std::move(fn)};
}

float Console::parseFloat(const std::string& w, const char* what) {
  float v = 0;
  auto [p, ec] = floatFromChars(w.data(), w.data() + w.size(), v);
  // The whole word must be used up, so 1.5s fails at the s. Infinity and NaN are refused too, so
  // callers need only check the range.
  if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
    throw ConsoleError(std::string(what) + " must be a number, got '" + w + "'");
  return v;
}

long Console::parseInt(const std::string& w, const char* what) {
  long v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size())
    throw ConsoleError(std::string(what) + " must be a whole number, got '" + w + "'");
  return v;
}

bool Console::parseOnOff(const std::string& w) {
  if (w == "on") return true;
  if (w == "off") return false;
  throw ConsoleError("expected on or off, got '" + w + "'");
}

const ClassInfo& Console::classNamed(const std::string& name) {
  if (const ClassInfo* c = world_.classes().find(name)) return *c;
  throw ConsoleError("unknown component class '" + name + "'");
}

// Returns nullptr for something that may exist later, but throws for a word that can never
// resolve, such as an unknown class or field.
GameObject* Console::findTarget(const std::string& word) {
  if (word.empty()) return nullptr;
  if (word[0] != '@') return world_.findPath(word);
  std::string spec = word.substr(1);
  size_t dot = spec.find('.');
  std::string className = spec.substr(0, dot);
  const ClassInfo& cls = classNamed(className);
  Component* first = nullptr;
  Component* firstShown = nullptr;
  world_.forEachObject([&](GameObject& o) {
    // The walk cannot be stopped from inside the callback, so once an active match is found the
    // remaining visits do nothing.
    if (firstShown) return;
    for (const auto& c : o.components()) {
      // The class must be this very one; a component of a derived class does not match.
      if (&c->classInfo() != &cls || c->destroying()) continue;
      if (!first) first = c.get();
      if (o.activeInHierarchy()) {
        firstShown = c.get();
        return;
      }
    }
  });
  // A bare @CLASS accepts only an active object. With a field, an inactive component serves when
  // no active one exists.
  if (dot == std::string::npos) return firstShown ? &firstShown->gameObject() : nullptr;
  Component* comp = firstShown ? firstShown : first;
  std::string fieldSpec = spec.substr(dot + 1);
  long index = -1;
  size_t bracket = fieldSpec.find('[');
  if (bracket != std::string::npos) {
    if (fieldSpec.back() != ']') throw ConsoleError("expected FIELD[INDEX] in '" + word + "'");
    // For FIELD[2] the bracket is at 5 and the size is 8, so one character is taken from position
    // 6: 2.
    index = parseInt(fieldSpec.substr(bracket + 1, fieldSpec.size() - bracket - 2), "an index");
    fieldSpec = fieldSpec.substr(0, bracket);
  }
  const FieldInfo* f = cls.findField(fieldSpec);
  if (!f)
    throw ConsoleError("class " + className + " has no field '" + fieldSpec +
                       "' (fields: " + cls.fieldNames() + ")");
  if (!f->isReference) throw ConsoleError(className + "." + fieldSpec + " is not a reference");
  // Checked after the field, so a misspelt field is an error even while no such component exists.
  if (!comp) return nullptr;
  std::vector<GameObject*> refs = f->referencedObjects(*comp);
  if (index < 0) return refs.empty() ? nullptr : refs[0];
  if (static_cast<size_t>(index) >= refs.size()) return nullptr;
  return refs[static_cast<size_t>(index)];
}

GameObject& Console::target(const std::string& word) {
  if (GameObject* o = findTarget(word)) return *o;
  throw UnknownTarget("no object '" + word + "'");
}

size_t Console::queryLength(const Args& words) const {
  if (words.empty()) throw ConsoleError("a query is missing");
  auto it = queries_.find(words[0]);
  if (it == queries_.end()) {
    std::string names;
    for (const auto& [n, q] : queries_) names += (names.empty() ? "" : ", ") + n;
    throw ConsoleError("unknown query '" + words[0] + "' (queries: " + names + ")");
  }
  size_t arity = static_cast<size_t>(it->second.arity);
  if (words.size() < 1 + arity)
    throw ConsoleError("query '" + words[0] + "' takes " + std::to_string(arity) + " word(s)");
  // Words beyond these are allowed, since expect and until put their value after the query.
  return 1 + arity;
}

std::string Console::evaluate(const Args& words, size_t& used) {
  used = queryLength(words);
  Args args(words.begin() + 1, words.begin() + static_cast<long>(used));
  return queries_.at(words[0]).fn(*this, args);
}

void Console::startIfNeeded() {
  if (started_) return;
  // Set before the build, so a scene that fails to build is not tried a second time.
  started_ = true;
  try {
    world_.buildSceneNow(firstScene_);
  } catch (const std::exception& e) {
    throw ConsoleError(std::string("the first scene cannot be built: ") + e.what());
  }
}

void Console::afterFrame() {
  // Comes before the quit check: a frame with both a scene error and a quit request ends in status
  // 2, not 0.
  if (!world_.lastSceneError().empty())
    throw ConsoleError("a scene failed to load: " + world_.lastSceneError());
  if (world_.device().quitRequested()) throw QuitRequested{};
}

// A count of 0 does not even build the first scene. The checks follow every frame, so a quit or a
// scene error cuts a long run short.
void Console::runFrames(long count) {
  for (long i = 0; i < count; ++i) {
    if (!started_) {
      startIfNeeded();
    }
    runFrame_(dt_);
    afterFrame();
  }
}

void Console::execute(const std::string& line) {
  Args words = splitScriptLine(line);
  if (words.empty()) return;
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) throw ConsoleError("unknown command '" + words[0] + "'");
  Args args(words.begin() + 1, words.end());
  const CommandEntry& c = it->second;
  if (static_cast<int>(args.size()) < c.minArgs || static_cast<int>(args.size()) > c.maxArgs) {
    // Queries take their own words, so print/expect/until check their arity themselves.
    throw ConsoleError("command '" + words[0] + "' takes " +
                       (c.minArgs == c.maxArgs
                            ? std::to_string(c.minArgs)
                            : std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs)) +
                       " word(s), got " + std::to_string(args.size()));
  }
  c.fn(*this, args);
}

int Console::run(std::istream& script, const std::string& fileName) {
  std::string line;
  int lineNo = 0;
  while (std::getline(script, line)) {
    ++lineNo;
    try {
      // UnknownTarget is a ConsoleError and so also gives status 2. Exception types not listed
      // below pass on to the caller.
      execute(line);
    } catch (const ConsoleError& e) {
      err_ << fileName << ":" << lineNo << ": error: " << e.what() << std::endl;
      return 2;
    } catch (const ExpectationFailed& e) {
      err_ << fileName << ":" << lineNo << ": expected " << e.what() << std::endl;
      return 1;
    } catch (const QuitRequested&) {
      out_ << "quit" << std::endl;
      return 0;
    }
  }
  return 0;
}

}  // namespace engine
