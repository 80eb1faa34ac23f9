#include "engine/automation/console.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/float_chars.h"
#include "engine/platform/headless.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

struct QuitRequested {};

std::string vec(Vec3 v) {
  return FieldTraits<Vec3>::print(v);
}

std::string quoteIfNeeded(const std::string& w) {
  if (w.empty()) return "\"\"";
  return w.find(' ') == std::string::npos ? w : "\"" + w + "\"";
}

std::string joinWords(const Console::Args& words, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < words.size(); ++i)
    s += (i > from ? " " : "") + quoteIfNeeded(words[i]);
  return s;
}

}  // namespace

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
  if (!runFrame_) runFrame_ = [this](float dt) { world_.runFrame(dt); };
  capture_ = std::make_unique<CaptureSink>(world_.log());
  registerCore();
}

Console::~Console() = default;

void Console::addQuery(const std::string& name, int arity, Query fn) {
  queries_[name] = {arity, std::move(fn)};
}

void Console::addCommand(const std::string& name, int minArgs, int maxArgs, Command fn) {
  commands_[name] = {minArgs, maxArgs, std::move(fn)};
}

float Console::parseFloat(const std::string& w, const char* what) {
  float v = 0;
  auto [p, ec] = floatFromChars(w.data(), w.data() + w.size(), v);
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

HeadlessDevice* Console::headlessDevice() {
  return dynamic_cast<HeadlessDevice*>(&world_.device());
}

const ClassInfo& Console::classNamed(const std::string& name) {
  if (const ClassInfo* c = world_.classes().find(name)) return *c;
  throw ConsoleError("unknown component class '" + name + "'");
}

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
    if (firstShown) return;
    for (const auto& c : o.components()) {
      if (&c->classInfo() != &cls || c->destroying()) continue;
      if (!first) first = c.get();
      if (o.activeInHierarchy()) {
        firstShown = c.get();
        return;
      }
    }
  });
  if (dot == std::string::npos) return firstShown ? &firstShown->gameObject() : nullptr;
  Component* comp = firstShown ? firstShown : first;
  std::string fieldSpec = spec.substr(dot + 1);
  long index = -1;
  size_t bracket = fieldSpec.find('[');
  if (bracket != std::string::npos) {
    if (fieldSpec.back() != ']') throw ConsoleError("expected FIELD[INDEX] in '" + word + "'");
    index = parseInt(fieldSpec.substr(bracket + 1, fieldSpec.size() - bracket - 2), "an index");
    fieldSpec = fieldSpec.substr(0, bracket);
  }
  const FieldInfo* f = cls.findField(fieldSpec);
  if (!f)
    throw ConsoleError("class " + className + " has no field '" + fieldSpec +
                       "' (fields: " + cls.fieldNames() + ")");
  if (!f->isReference) throw ConsoleError(className + "." + fieldSpec + " is not a reference");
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
  return 1 + arity;
}

std::string Console::evaluate(const Args& words, size_t& used) {
  used = queryLength(words);
  Args args(words.begin() + 1, words.begin() + static_cast<long>(used));
  return queries_.at(words[0]).fn(*this, args);
}

void Console::startIfNeeded() {
  if (started_) return;
  started_ = true;
  try {
    world_.buildSceneNow(firstScene_);
  } catch (const std::exception& e) {
    throw ConsoleError(std::string("the first scene cannot be built: ") + e.what());
  }
}

void Console::afterFrame() {
  if (!world_.lastSceneError().empty())
    throw ConsoleError("a scene failed to load: " + world_.lastSceneError());
  if (world_.device().quitRequested()) throw QuitRequested{};
}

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

void Console::registerCore() {
  // --- Running ---
  addCommand("scene", 1, 1, [](Console& c, const Args& a) {
    if (!c.started_) {
      c.firstScene_ = a[0];
      return;
    }
    SceneSource* src = c.world_.sceneSource();
    if (!src || !src->hasScene(a[0])) throw ConsoleError("no scene named '" + a[0] + "'");
    c.world_.loadScene(a[0]);
  });
  addCommand("frames", 1, 1, [](Console& c, const Args& a) {
    long n = parseInt(a[0], "the frame count");
    if (n < 0) throw ConsoleError("the frame count must not be negative");
    c.runFrames(n);
  });
  addCommand("seconds", 1, 1, [](Console& c, const Args& a) {
    float s = parseFloat(a[0], "the number of seconds");
    if (s < 0) throw ConsoleError("the number of seconds must not be negative");
    c.runFrames(static_cast<long>(std::ceil(s / c.dt_ - 1e-6)));
  });
  addCommand("dt", 1, 1, [](Console& c, const Args& a) {
    float s = parseFloat(a[0], "the frame length");
    if (!(s > 0) || s > 10) throw ConsoleError("the frame length must be above 0 and at most 10");
    c.dt_ = s;
  });
  addCommand("until", 2, 100, [](Console& c, const Args& a) {
    size_t used = c.queryLength(a);  // checks the query's words before any frame runs
    if (a.size() < used + 1 || a.size() > used + 2)
      throw ConsoleError("expected: until QUERY VALUE [MAX_SECONDS]");
    const std::string& want = a[used];
    float max = a.size() == used + 2 ? parseFloat(a[used + 1], "the time limit") : 30.0f;
    long budget = static_cast<long>(std::ceil(max / c.dt_ - 1e-6));
    std::string have;
    for (long i = 0;; ++i) {
      try {
        have = c.evaluate(a, used);
      } catch (const UnknownTarget& e) {
        have = std::string("(") + e.what() + ")";  // it may appear with the next scene
      }
      if (have == want) return;
      if (i >= budget) break;
      c.runFrames(1);
    }
    throw ExpectationFailed(joinWords(a, 0, used) + " = " + want + " within " +
                            detail::formatNumber(max) + " s, got " + have);
  });

  // --- The player's taps ---
  addCommand("press", 1, 1, [](Console& c, const Args& a) {
    GameObject& o = c.target(a[0]);
    Button* b = o.findComponent<Button>();
    if (!b) throw ConsoleError("object '" + o.path() + "' has no Button");
    if (!o.activeInHierarchy() || !b->isActiveAndEnabled())
      throw ExpectationFailed("button " + a[0] + " to be shown, got hidden");
    if (!b->usable()) throw ExpectationFailed("button " + a[0] + " to be usable, got unusable");
    if (c.world_.suspended())
      throw ExpectationFailed("button " + a[0] +
                              " to be reachable, got covered by a full-screen ad");
    b->press();
  });
  addCommand("tap", 1, 1, [](Console& c, const Args& a) {
    size_t dot = a[0].find('.');
    if (dot == std::string::npos) throw ConsoleError("expected CLASS.OPERATION, got " + a[0]);
    const ClassInfo& cls = c.classNamed(a[0].substr(0, dot));
    std::string op = a[0].substr(dot + 1);
    if (!cls.findOperation(op))
      throw ConsoleError("class " + cls.name + " has no operation '" + op +
                         "' (operations: " + cls.operationNames() + ")");
    Button* top = nullptr;
    c.world_.forEachObject([&](GameObject& o) {
      Button* b = o.findComponent<Button>();
      if (!b || !o.activeInHierarchy() || !b->isActiveAndEnabled() || !b->usable()) return;
      for (const OperationCall& call : b->onClick)
        if (call.className == cls.name && call.operation == op) top = b;
    });
    if (!top) throw ExpectationFailed("a shown, usable button calling " + a[0] + ", got none");
    if (c.world_.suspended())
      throw ExpectationFailed("a button calling " + a[0] +
                              " to be reachable, got covered by a full-screen ad");
    top->press();
  });
  addCommand("call", 3, 3, [](Console& c, const Args& a) {
    GameObject& o = c.target(a[0]);
    const ClassInfo& cls = c.classNamed(a[1]);
    Component* comp = o.findComponent(cls);
    if (!comp) throw ConsoleError("object '" + o.path() + "' has no " + cls.name + " component");
    const OperationInfo* op = cls.findOperation(a[2]);
    if (!op)
      throw ConsoleError("class " + cls.name + " has no operation '" + a[2] +
                         "' (operations: " + cls.operationNames() + ")");
    c.world_.callOperation(*comp, *op);
  });
  auto other = [](Console& c, const Args& a) -> GameObject& {
    if (GameObject* o = c.findTarget(a[1])) {
      if (a.size() > 2 && o->tag() != a[2])
        throw ConsoleError("'" + a[1] + "' already exists with tag " + o->tag() +
                           "; a TAG is only for a new collider-only object");
      return *o;
    }
    if (a[1].empty() || a[1][0] == '@' || a[1].find('/') != std::string::npos)
      throw ConsoleError("no object '" + a[1] + "'");
    GameObject& o = c.world_.createObject(a[1]);
    if (a.size() > 2) o.setTag(a[2]);
    return o;
  };
  addCommand("enter", 2, 3, [other](Console& c, const Args& a) {
    GameObject& t = c.target(a[0]);
    GameObject& o = other(c, a);
    c.world_.deliverTrigger(t, TriggerContact{&t, &o, c.bodyOf ? c.bodyOf(o) : nullptr});
  });
  addCommand("collide", 2, 3, [other](Console& c, const Args& a) {
    GameObject& t = c.target(a[0]);
    GameObject& o = other(c, a);
    GameObject* body = c.bodyOf ? c.bodyOf(o) : nullptr;
    c.world_.deliverCollision(t, Collision{body ? body : &o, &o, 0});
  });

  // --- State ---
  addCommand("set-pref", 2, 2, [](Console& c, const Args& a) {
    long v = parseInt(a[1], "the preference value");
    if (v < INT32_MIN || v > INT32_MAX) throw ConsoleError("the value must fit in 32 bits");
    c.world_.prefs().setInt(a[0], static_cast<int32_t>(v));
  });
  addCommand("set-flag", 2, 2, [](Console& c, const Args& a) {
    size_t dot = a[0].find('.');
    if (dot == std::string::npos) throw ConsoleError("expected CLASS.FIELD, got " + a[0]);
    const ClassInfo& cls = c.classNamed(a[0].substr(0, dot));
    const SharedFlagInfo* f = cls.findSharedFlag(a[0].substr(dot + 1));
    if (!f)
      throw ConsoleError("class " + cls.name + " has no shared flag '" + a[0].substr(dot + 1) +
                         "'");
    try {
      f->set(a[1]);
    } catch (const std::invalid_argument& e) {
      throw ConsoleError(a[0] + ": " + e.what());
    }
  });
  addCommand("set-timescale", 1, 1, [](Console& c, const Args& a) {
    float v = parseFloat(a[0], "the time scale");
    if (v < 0) throw ConsoleError("the time scale must not be negative");
    c.world_.time().setTimeScale(v);
  });
  addCommand("set-fill", 2, 2, [](Console& c, const Args& a) {
    c.componentOn<Image>(a[0], "Image").setFillAmount(parseFloat(a[1], "the fill amount"));
  });
  addCommand("network", 1, 1, [](Console& c, const Args& a) {
    HeadlessDevice* d = c.headlessDevice();
    if (!d) throw ConsoleError("this platform's network cannot be switched from a script");
    d->overrideNetwork(parseOnOff(a[0]) ? NetworkReachability::ViaLocalNetwork
                                        : NetworkReachability::NotReachable);
  });

  // --- Output and expectations ---
  addCommand("print", 1, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string v = c.evaluate(a, used);
    if (used != a.size()) throw ConsoleError("unexpected words after the query");
    c.out_ << joinWords(a, 0, used) << " = " << v << std::endl;
  });
  addCommand("expect", 2, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string have = c.evaluate(a, used);
    if (a.size() != used + 1) throw ConsoleError("expected: expect QUERY VALUE");
    if (have != a[used])
      throw ExpectationFailed(joinWords(a, 0, used) + " = " + a[used] + ", got " + have);
  });
  addCommand("expect-near", 3, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string have = c.evaluate(a, used);
    if (a.size() != used + 2) throw ConsoleError("expected: expect-near QUERY VALUE TOLERANCE");
    float tolerance = parseFloat(a[used + 1], "the tolerance");
    auto numbers = [](const std::string& text, std::vector<float>& out) {
      std::istringstream in(text);
      std::string word;
      while (in >> word) {
        float v = 0;
        auto [p, ec] = floatFromChars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || p != word.data() + word.size()) return false;
        out.push_back(v);
      }
      return !out.empty();
    };
    std::vector<float> want, got;
    if (!numbers(a[used], want)) throw ConsoleError("VALUE must be numbers, got '" + a[used] + "'");
    bool near = numbers(have, got) && got.size() == want.size();
    for (size_t i = 0; near && i < want.size(); ++i)
      near = std::fabs(got[i] - want[i]) <= tolerance;
    if (!near)
      throw ExpectationFailed(joinWords(a, 0, used) + " = " + a[used] + " within " + a[used + 1] +
                              ", got " + have);
  });
  addCommand("expect-log", 1, 2, [](Console& c, const Args& a) {
    int n = c.capture_->count(a[0]);
    if (a.size() == 2) {
      long want = parseInt(a[1], "the count");
      if (n != want)
        throw ExpectationFailed("log \"" + a[0] + "\" = " + std::to_string(want) +
                                " time(s), got " + std::to_string(n));
    } else if (n == 0) {
      throw ExpectationFailed("log \"" + a[0] + "\" = present, got absent");
    }
  });
  addCommand("expect-no-log", 1, 1, [](Console& c, const Args& a) {
    int n = c.capture_->count(a[0]);
    if (n != 0)
      throw ExpectationFailed("log \"" + a[0] + "\" = absent, got " + std::to_string(n) +
                              " time(s)");
  });
  addCommand("clear-log", 0, 0, [](Console& c, const Args&) { c.capture_->clear(); });

  // --- Queries ---
  addQuery("pref", 1,
           [](Console& c, const Args& a) { return std::to_string(c.world_.prefs().getInt(a[0])); });
  addQuery("flag", 1, [](Console& c, const Args& a) {
    size_t dot = a[0].find('.');
    if (dot == std::string::npos) throw ConsoleError("expected CLASS.FIELD, got " + a[0]);
    const ClassInfo& cls = c.classNamed(a[0].substr(0, dot));
    const SharedFlagInfo* f = cls.findSharedFlag(a[0].substr(dot + 1));
    if (!f)
      throw ConsoleError("class " + cls.name + " has no shared flag '" + a[0].substr(dot + 1) +
                         "'");
    return f->print();
  });
  addQuery("scene", 0, [](Console& c, const Args&) { return c.world_.sceneName(); });
  addQuery("timescale", 0, [](Console& c, const Args&) {
    return detail::formatNumber(c.world_.time().timeScale());
  });
  addQuery("active", 1, [](Console& c, const Args& a) {
    return std::string(c.target(a[0]).activeInHierarchy() ? "true" : "false");
  });
  addQuery("exists", 1, [](Console& c, const Args& a) {
    return std::string(c.findTarget(a[0]) ? "true" : "false");
  });
  addQuery("text", 1,
           [](Console& c, const Args& a) { return c.componentOn<Text>(a[0], "Text").text; });
  addQuery("fill", 1, [](Console& c, const Args& a) {
    return detail::formatNumber(c.componentOn<Image>(a[0], "Image").fillAmount());
  });
  addQuery("usable", 1, [](Console& c, const Args& a) {
    return std::string(c.componentOn<Button>(a[0], "Button").usable() ? "true" : "false");
  });
  addQuery("position", 1, [](Console& c, const Args& a) { return vec(c.target(a[0]).position()); });
  addQuery("forward", 1, [](Console& c, const Args& a) { return vec(c.target(a[0]).forward()); });
  addQuery("swallowed", 0,
           [](Console& c, const Args&) { return std::to_string(c.world_.swallowedFailures()); });
  addQuery("steering", 0, [](Console& c, const Args&) {
    return std::string(c.world_.vehicleSwitches().modeName());
  });
}

}  // namespace engine
