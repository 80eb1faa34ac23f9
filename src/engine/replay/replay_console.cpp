/*
 * Puts rewinding and the replay viewer within reach of scripts. Each handler looks up its system
 * through the console's world, checks the values given and then calls it, so no state is kept
 * here. Malformed values raise ConsoleError, while a rewind that cannot begin raises
 * ExpectationFailed. Queries only turn the systems' current state into text.
 */
#include "engine/replay/replay_console.h"

#include "engine/automation/console.h"
#include "engine/replay/ghost_car.h"
#include "engine/replay/replay_player.h"
#include "engine/replay/replay_system.h"
#include "engine/settings/settings.h"

namespace engine {
namespace {

void rewind(Console& c, const Console::Args& a) {
  const float seconds = Console::parseFloat(a[0], "the seconds to rewind");
  // Written as a negated comparison so that NaN is refused too; `seconds <= 0` would let it
  // through.
  if (!(seconds > 0) || seconds > ReplaySystem::kRewindSeconds)
    throw ConsoleError("the seconds to rewind must be above 0 and at most " +
                       detail::formatNumber(ReplaySystem::kRewindSeconds) + ", got " + a[0]);
  ReplaySystem& r = ReplaySystem::of(c.world());
  if (!r.canRewind())
    throw ExpectationFailed(
        "a rewind to be available, got none (no attempt running, or the game is frozen)");
  r.holdRewind(true);
  // Frames run until the rewind has gone back far enough, as far as it goes, or the attempt
  // ends; a guard stops a run that never gets there.
  const long limit = static_cast<long>((seconds + 1) / std::max(c.frameLength(), 1e-3f)) + 2;
  // For 1 second at 0.25-second frames the limit is 2 / 0.25 + 2 = 10 frames, though four such
  // frames cover the second. The floor of 1e-3 keeps a zero frame length from dividing by zero.
  for (long i = 0; i < limit; ++i) {
    c.runFrames(1);
    // Tested after a frame has run, because the hold takes effect only when a frame starts. The
    // 1e-4 absorbs rounding in the summed frame times.
    if (!r.rewinding() || r.rewoundSeconds() >= seconds - 1e-4f || r.rewindAvailable() <= 0)
      break;
  }
  // Letting go is also noticed at a frame's start: the extra frame restores the velocities and
  // drops the moments after the point reached.
  r.holdRewind(false);
  c.runFrames(1);
}

void replay(Console& c, const Console::Args& a) {
  ReplayPlayer& p = ReplayPlayer::of(c.world());
  const std::string& verb = a[0];
  // The command is registered with one or two arguments, so this has to run before `a[1]` is read.
  auto needArg = [&](const char* what) {
    if (a.size() != 2) throw ConsoleError("replay " + verb + " needs " + what);
  };
  auto needPlaying = [&] {
    if (!p.playing()) throw ConsoleError("replay " + verb + ": no replay is playing");
  };
  if (verb == "start") {
    if (a.size() != 1) throw ConsoleError("replay start takes no value");
    ReplaySystem& r = ReplaySystem::of(c.world());
    // Playback would move the very bodies the attempt is still recording.
    if (r.recording()) throw ConsoleError("replay start: the attempt is still running");
    if (!p.start(r.lastRecording()))
      throw ConsoleError("replay start: no finished attempt to play back");
  } else if (verb == "stop") {
    needPlaying();
    p.stop();
  } else if (verb == "speed") {
    needArg("a speed (0.5, 1, 2 or 4)");
    if (!p.setSpeed(Console::parseFloat(a[1], "the replay speed")))
      throw ConsoleError("replay speed must be 0.5, 1, 2 or 4, got " + a[1]);
  } else if (verb == "seek") {
    needArg("SECONDS");
    needPlaying();
    const float s = Console::parseFloat(a[1], "the replay time");
    // The player would quietly clamp a time out of range; a script gets an error instead.
    if (s < 0 || s > p.duration())
      throw ConsoleError("replay seek must be within 0.." + detail::formatNumber(p.duration()) +
                         " s, got " + a[1]);
    p.seek(s);
  } else if (verb == "view") {
    needArg("chase or orbit");
    if (a[1] == "chase")
      p.setView(ReplayPlayer::View::Chase);
    else if (a[1] == "orbit")
      p.setView(ReplayPlayer::View::Orbit);
    else
      throw ConsoleError("replay view must be chase or orbit, got " + a[1]);
  } else {
    throw ConsoleError("replay takes start, stop, speed X, seek SECONDS or view chase|orbit, got " +
                       verb);
  }
}

}  // namespace

void addReplayConsoleCommands(Console& console) {
  console.addCommand("rewind", 1, 1, rewind);
  console.addCommand("replay", 1, 2, replay);
  console.addQuery("recording-steps", 0, [](Console& c, const Console::Args&) {
    return std::to_string(ReplaySystem::of(c.world()).recordedSteps());
  });
  console.addQuery("rewind-available", 0, [](Console& c, const Console::Args&) {
    return detail::formatNumber(ReplaySystem::of(c.world()).rewindAvailable());
  });
  console.addQuery("rewinding", 0, [](Console& c, const Console::Args&) {
    return std::string(ReplaySystem::of(c.world()).rewinding() ? "true" : "false");
  });
  console.addQuery("replay-time", 0, [](Console& c, const Console::Args&) -> std::string {
    const ReplayPlayer& p = ReplayPlayer::of(c.world());
    return p.playing() ? detail::formatNumber(p.time()) : "none";
  });
  console.addQuery("ghost", 0, [](Console& c, const Console::Args&) -> std::string {
    Settings& settings = Settings::of(c.world());
    settings.defineBool(kGhostSetting, true);
    const GhostCar* ghost = nullptr;
    c.world().forEachObject([&](GameObject& o) {
      // The walk visits every object, so the test on `ghost` makes the first active one win.
      if (!ghost)
        if (const auto* g = o.findComponent<GhostCar>(); g && g->isActiveAndEnabled()) ghost = g;
    });
    if (!ghost || !settings.getBool(kGhostSetting)) return "none";
    std::string out;
    // Only the values of the setup are joined, in their stored order; the keys are left out.
    for (const auto& [key, value] : ghost->recording().setup) out += value + " ";
    return out + detail::formatNumber(ghost->recording().outcomeSeconds);
  });
}

}  // namespace engine
