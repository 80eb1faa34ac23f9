// The soak test: random but legal play through every screen, headless, under whatever
// sanitizers the build has. Each step taps a shown, usable button, drives the car, runs some
// frames, switches the network, or (in a level) lets the car touch the bay's corners. After
// every step it checks:
//   - no screen is left without a way out: some usable button is shown (or a full-screen ad
//     is up) within kMaxSecondsWithoutWayOut seconds;
//   - leaving a level, the next screen runs at time scale 1 once it has started;
//   - once the main menu has started, the audio is paused exactly when "SoundStatus" is 1;
//   - no scene fails to load, no error reaches the log, and the cash never turns negative.
//
// Usage: soak [--seconds N] [--seed S]   (defaults: 20 s of wall time, a seed from the clock)
// Prints what it did and exits 0, or prints the first broken check, the seed and the last
// steps, and exits 1.
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/automation/console.h"
#include "engine/register.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

constexpr double kMaxSecondsWithoutWayOut = 20;
constexpr float kDt = 1.0f / 30.0f;

struct Failure {
  std::string what;
};

class Soak {
 public:
  explicit Soak(uint64_t seed) : rng_(seed), console_(t_.world(), out_, err_) {
    engine::addEngineConsoleCommands(console_);
    game::addGameConsoleCommands(console_);
    console_.execute("dt " + num(kDt));
    t_.world().log().addSink([this](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Error) errors_.push_back(line.text);
    });
  }

  void step() {
    const std::string scene = t_.world().sceneName();
    std::uniform_int_distribution<int> pick(0, 99);
    const int p = pick(rng_);
    if (p < 40) {
      tapSomething();
    } else if (p < 60) {
      std::uniform_real_distribution<float> unit(-1, 1);
      run("drive " + num(unit(rng_)) + " " + num(unit(rng_)) + " " + num(std::max(0.f, unit(rng_))));
      frames(1 + pick(rng_) % 60);
    } else if (p < 66) {
      run(std::string("network ") + (pick(rng_) % 2 ? "on" : "off"));
      ++networkSwitches_;
    } else if (p < 72 && scene == "levlscene") {
      touchCorners();
    } else {
      frames(1 + pick(rng_) % 90);
    }
  }

  void report(double seconds) const {
    std::cout << "soak: " << steps_ << " steps in " << static_cast<int>(seconds) << " s, "
              << frames_ << " frames, " << taps_ << " taps, " << networkSwitches_
              << " network switches, " << cornerRuns_ << " bay entries, " << adsClosed_
              << " full-screen ads closed\n";
    for (const auto& [scene, n] : scenesEntered_)
      std::cout << "soak:   entered " << scene << " " << n << " time(s)\n";
    for (const auto& [button, n] : tapsByOperation_)
      std::cout << "soak:   tapped " << button << " " << n << " time(s)\n";
  }

  const std::deque<std::string>& recent() const { return recent_; }
  long steps_ = 0;

 private:
  static std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }

  void note(const std::string& what) {
    recent_.push_back(t_.world().sceneName() + ": " + what);
    if (recent_.size() > 12) recent_.pop_front();
  }

  void run(const std::string& line) {
    note(line);
    try {
      console_.execute(line);
    } catch (const std::exception& e) {
      throw Failure{"'" + line + "' failed: " + e.what()};
    }
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      run("frames 1");
      ++frames_;
      afterFrame();
    }
  }

  std::vector<engine::Button*> shownButtons() {
    std::vector<engine::Button*> buttons;
    t_.world().forEachObject([&](engine::GameObject& o) {
      auto* b = o.findComponent<engine::Button>();
      // Quitting ends the app, not a screen: it counts as a way out but is never tapped.
      if (b && o.activeInHierarchy() && b->isActiveAndEnabled() && b->usable() &&
          !b->onClick.empty() && b->onClick.front().operation != "YesExit")
        buttons.push_back(b);
    });
    return buttons;
  }

  void tapSomething() {
    // A full-screen ad covers everything; its close button is the only thing to tap.
    if (t_.world().suspended()) {
      run("ads close");
      ++adsClosed_;
      return frames(1);
    }
    auto buttons = shownButtons();
    if (buttons.empty()) return frames(10);
    engine::Button* b = buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(rng_)];
    std::string name = b->onClick.front().className + "." + b->onClick.front().operation;
    note("tap " + name);
    b->press();
    ++taps_;
    ++tapsByOperation_[name];
    frames(1);
  }

  // The corners of every shown bay, in a random order, by the player's car.
  void touchCorners() {
    std::vector<std::string> corners;
    t_.world().forEachObject([&](engine::GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (const char* cls : {"P1", "P2", "P3", "P4"})
        if (const auto* info = t_.world().classes().find(cls); info && o.findComponent(*info))
          corners.push_back(o.path());
    });
    if (corners.empty()) return;
    std::shuffle(corners.begin(), corners.end(), rng_);
    ++cornerRuns_;
    for (const std::string& c : corners) {
      note("enter " + c);
      try {
        console_.execute("enter " + c + " @gamemanag.Car");
      } catch (const engine::ConsoleError&) {
        return;  // no car chosen in this level: nothing to touch with
      }
      frames(1);
    }
    frames(75);  // the bar fills in two seconds of game time
  }

  void afterFrame() {
    engine::World& w = t_.world();
    if (!errors_.empty()) throw Failure{"an error reached the log: " + errors_.front()};
    const std::string scene = w.sceneName();
    if (scene != scene_) {
      ++scenesEntered_[scene];
      leftLevel_ = scene_ == "levlscene";
      framesInScene_ = 0;
      scene_ = scene;
    }
    ++framesInScene_;
    // Start-up runs in the scene's second frame; check once it has.
    if (leftLevel_ && framesInScene_ == 3) {
      leftLevel_ = false;
      if (w.time().timeScale() != 1.0f)
        throw Failure{"left the level for " + scene + " and the time scale is " +
                      num(w.time().timeScale()) + ", not 1"};
    }
    if (scene == "MAINMENU" && framesInScene_ >= 3) menuStarted_ = true;
    const int32_t sound = w.prefs().getInt(game::keys::kSoundStatus);
    if (menuStarted_ && (sound == 0 || sound == 1) && w.audio().paused() != (sound == 1))
      throw Failure{std::string("the audio is ") + (w.audio().paused() ? "paused" : "playing") +
                    " while \"SoundStatus\" is " + std::to_string(sound)};
    if (w.prefs().getInt(game::keys::kScore) < 0)
      throw Failure{"the cash is negative: " + std::to_string(w.prefs().getInt(game::keys::kScore))};
    if (w.suspended() || !shownButtons().empty()) {
      secondsWithoutWayOut_ = 0;
    } else if ((secondsWithoutWayOut_ += kDt) > kMaxSecondsWithoutWayOut) {
      throw Failure{"screen " + scene + " has shown no usable button for " +
                    num(static_cast<float>(kMaxSecondsWithoutWayOut)) + " s"};
    }
  }

  testing_support::TestWorld t_;
  std::mt19937_64 rng_;
  std::ostringstream out_, err_;
  engine::Console console_;
  std::vector<std::string> errors_;
  std::deque<std::string> recent_;
  std::map<std::string, int> scenesEntered_, tapsByOperation_;
  std::string scene_;
  bool leftLevel_ = false, menuStarted_ = false;
  int framesInScene_ = 0;
  double secondsWithoutWayOut_ = 0;
  long frames_ = 0, taps_ = 0, networkSwitches_ = 0, cornerRuns_ = 0, adsClosed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--seconds")
      seconds = std::stod(argv[i + 1]);
    else if (a == "--seed")
      seed = std::stoull(argv[i + 1]);
    else {
      std::cerr << "usage: soak [--seconds N] [--seed S]\n";
      return 2;
    }
  }
  std::cout << "soak: seed " << seed << "\n";
  Soak soak(seed);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  try {
    soak.step();  // the first frame starts the main menu
    while (elapsed() < seconds) {
      soak.step();
      ++soak.steps_;
    }
  } catch (const Failure& f) {
    std::cout << "soak: FAILED after " << soak.steps_ << " steps (seed " << seed
              << "): " << f.what << "\nsoak: the last steps:\n";
    for (const std::string& s : soak.recent()) std::cout << "soak:   " << s << "\n";
    return 1;
  }
  soak.report(elapsed());
  return 0;
}
