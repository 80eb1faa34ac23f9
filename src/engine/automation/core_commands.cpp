// The console's core language: running frames, events, state, expectations and the queries
// every object answers. What the packages above drive (taps, ads, the car, the window) they
// register themselves.
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/automation/console.h"
#include "engine/core/float_chars.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

std::string vec(Vec3 v) {
  return FieldTraits<Vec3>::print(v);
}

// The shared flag a script names as CLASS.FIELD.
const SharedFlagInfo& sharedFlagNamed(Console& c, const std::string& word) {
  // Splits at the first dot; everything after it is the flag's name.
  size_t dot = word.find('.');
  if (dot == std::string::npos) throw ConsoleError("expected CLASS.FIELD, got " + word);
  const ClassInfo& cls = c.classNamed(word.substr(0, dot));
  const SharedFlagInfo* f = cls.findSharedFlag(word.substr(dot + 1));
  if (!f)
    throw ConsoleError("class " + cls.name + " has no shared flag '" + word.substr(dot + 1) + "'");
  return *f;
}

}  // namespace

void Console::registerCore() {
  registerRunning();
  registerEvents();
  registerState();
  registerOutput();
  registerQueries();
}

void Console::registerRunning() {
  addCommand("scene", 1, 1, [](Console& c, const Args& a) {
    // Before the first frame the name is only stored, so a wrong one shows up when that frame
    // builds the scene. Later it is checked here at once.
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
    // Part of a frame counts as a whole one: 0.02 s at 1/60 s is 1.2 frames, so 2 run. Zero
    // seconds runs none.
    c.runFrames(static_cast<long>(std::ceil(s / c.dt_ - 1e-6)));
  });
  addCommand("dt", 1, 1, [](Console& c, const Args& a) {
    float s = parseFloat(a[0], "the frame length");
    // Must stay above zero because `seconds` and `until` divide by it. A new length affects only
    // the frames and conversions that follow.
    if (!(s > 0) || s > 10) throw ConsoleError("the frame length must be above 0 and at most 10");
    c.dt_ = s;
  });
  // The limits here are loose because the query's length varies; the exact count is checked once
  // that length is known.
  addCommand("until", 2, 100, [](Console& c, const Args& a) {
    size_t used = c.queryLength(a);  // checks the query's words before any frame runs
    if (a.size() < used + 1 || a.size() > used + 2)
      throw ConsoleError("expected: until QUERY VALUE [MAX_SECONDS]");
    const std::string& want = a[used];
    float max = a.size() == used + 2 ? parseFloat(a[used + 1], "the time limit") : 30.0f;
    // The limit becomes a number of frames at the current length: the default 30 s at 1/60 s gives
    // 1800.
    long budget = static_cast<long>(std::ceil(max / c.dt_ - 1e-6));
    std::string have;
    // The query is evaluated before the first frame and again after each one, so a condition that
    // already holds costs no frames, and a limit of 0 still tests once.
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
    throw ExpectationFailed(joinScriptWords(a, 0, used) + " = " + want + " within " +
                            detail::formatNumber(max) + " s, got " + have);
  });
}

void Console::registerEvents() {
  addCommand("call", 3, 3, [](Console& c, const Args& a) {
    GameObject& o = c.target(a[0]);
    const ClassInfo& cls = c.classNamed(a[1]);
    // The component is looked for before the operation, so a wrong object is reported ahead of a
    // wrong operation name.
    Component* comp = o.findComponent(cls);
    if (!comp) throw ConsoleError("object '" + o.path() + "' has no " + cls.name + " component");
    const OperationInfo* op = cls.findOperation(a[2]);
    if (!op)
      throw ConsoleError("class " + cls.name + " has no operation '" + a[2] +
                         "' (operations: " + cls.operationNames() + ")");
    c.world_.callOperation(*comp, *op);
  });
  // Finds the second object of an event, or creates it when the word is a plain name. An empty
  // word, an @ form or a path with a slash must already resolve. A tag given for an existing
  // object is compared with its own, never applied to it.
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
    // The target is resolved first, so a bad one fails before `other` can create an object. The
    // handler holds its own copy of `other`, as it outlives this function.
    GameObject& t = c.target(a[0]);
    GameObject& o = other(c, a);
    c.world_.deliverTrigger(t, TriggerContact{&t, &o, c.bodyOf ? c.bodyOf(o) : nullptr});
  });
  addCommand("collide", 2, 3, [other](Console& c, const Args& a) {
    GameObject& t = c.target(a[0]);
    GameObject& o = other(c, a);
    // With no body to report, a collision names the object itself, whereas `enter` passes nullptr
    // on.
    GameObject* body = c.bodyOf ? c.bodyOf(o) : nullptr;
    c.world_.deliverCollision(t, Collision{body ? body : &o, &o, 0});
  });
}

void Console::registerState() {
  addCommand("set-pref", 2, 2, [](Console& c, const Args& a) {
    long v = parseInt(a[1], "the preference value");
    // Checked while the value is still a long, as the cast below would otherwise change a value
    // such as 3000000000.
    if (v < INT32_MIN || v > INT32_MAX) throw ConsoleError("the value must fit in 32 bits");
    c.world_.prefs().setInt(a[0], static_cast<int32_t>(v));
  });
  addCommand("set-flag", 2, 2, [](Console& c, const Args& a) {
    const SharedFlagInfo& f = sharedFlagNamed(c, a[0]);
    try {
      f.set(a[1]);
    } catch (const std::invalid_argument& e) {
      throw ConsoleError(a[0] + ": " + e.what());
    }
  });
  addCommand("set-timescale", 1, 1, [](Console& c, const Args& a) {
    float v = parseFloat(a[0], "the time scale");
    // Zero is allowed; infinity and NaN were already refused by parseFloat.
    if (v < 0) throw ConsoleError("the time scale must not be negative");
    c.world_.time().setTimeScale(v);
  });
}

void Console::registerOutput() {
  addCommand("print", 1, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string v = c.evaluate(a, used);
    // The query takes exactly its own words, so anything left over is a mistake in the script.
    if (used != a.size()) throw ConsoleError("unexpected words after the query");
    c.out_ << joinScriptWords(a, 0, used) << " = " << v << std::endl;
  });
  addCommand("expect", 2, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string have = c.evaluate(a, used);
    if (a.size() != used + 1) throw ConsoleError("expected: expect QUERY VALUE");
    // Compares text, not numbers: 1 and 1.0 differ. Use expect-near for values that may vary.
    if (have != a[used])
      throw ExpectationFailed(joinScriptWords(a, 0, used) + " = " + a[used] + ", got " + have);
  });
  // VALUE may hold several numbers in one quoted word, each compared with its counterpart. Wanting
  // "1 2 3" within 0.1 fails on "1 2 3.2", because the last pair differs by 0.2.
  addCommand("expect-near", 3, 100, [](Console& c, const Args& a) {
    size_t used = 0;
    std::string have = c.evaluate(a, used);
    if (a.size() != used + 2) throw ConsoleError("expected: expect-near QUERY VALUE TOLERANCE");
    float tolerance = parseFloat(a[used + 1], "the tolerance");
    // Reads numbers separated by whitespace; fails on any word that is not entirely a number, and
    // on text with none.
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
    // A bad VALUE is the script's mistake and gives status 2, while a query result that is not
    // numeric is a failed expectation and gives 1.
    if (!numbers(a[used], want)) throw ConsoleError("VALUE must be numbers, got '" + a[used] + "'");
    // Unequal counts make this false, which also keeps the loop from indexing past the end of
    // `got`. A NaN on either side fails the comparison below.
    bool near = numbers(have, got) && got.size() == want.size();
    for (size_t i = 0; near && i < want.size(); ++i)
      near = std::fabs(got[i] - want[i]) <= tolerance;
    if (!near)
      throw ExpectationFailed(joinScriptWords(a, 0, used) + " = " + a[used] + " within " +
                              a[used + 1] + ", got " + have);
  });
  addCommand("expect-log", 1, 2, [](Console& c, const Args& a) {
    int n = c.capture_->count(a[0]);
    // With a count the match must be exact, so a count of 0 demands absence just as expect-no-log
    // does. Without one, a single occurrence or more will do.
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
}

void Console::registerQueries() {
  addQuery("pref", 1,
           [](Console& c, const Args& a) { return std::to_string(c.world_.prefs().getInt(a[0])); });
  addQuery("flag", 1, [](Console& c, const Args& a) { return sharedFlagNamed(c, a[0]).print(); });
  // Shares its name with a command without clashing, since queries and commands live in separate
  // maps.
  addQuery("scene", 0, [](Console& c, const Args&) { return c.world_.sceneName(); });
  addQuery("timescale", 0, [](Console& c, const Args&) {
    return detail::formatNumber(c.world_.time().timeScale());
  });
  // A bare @CLASS resolves only to active objects, so for a hidden one this reports an unknown
  // target rather than false. Name the object by path to see false.
  addQuery("active", 1, [](Console& c, const Args& a) {
    return std::string(c.target(a[0]).activeInHierarchy() ? "true" : "false");
  });
  // Uses findTarget, so a missing object answers false instead of failing; an unknown class is
  // still an error.
  addQuery("exists", 1, [](Console& c, const Args& a) {
    return std::string(c.findTarget(a[0]) ? "true" : "false");
  });
  addQuery("position", 1, [](Console& c, const Args& a) { return vec(c.target(a[0]).position()); });
  addQuery("forward", 1, [](Console& c, const Args& a) { return vec(c.target(a[0]).forward()); });
  addQuery("swallowed", 0,
           [](Console& c, const Args&) { return std::to_string(c.world_.swallowedFailures()); });
  addQuery("up", 1, [](Console& c, const Args& a) { return vec(c.target(a[0]).up()); });
}

}  // namespace engine
