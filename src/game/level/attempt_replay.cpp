/*
 * Ties one run of the driving screen to the engine's recorder, ghost store and replay player.
 * start() opens the recording and settles the ghost key, update() closes the recording once an
 * outcome panel is up and offers it to the store, and lateUpdate() mirrors the player's state onto
 * the viewer, the HUD and the panels. The playback buttons change only the player, so the screen
 * catches up in the next lateUpdate(). An empty ghostKey_ means the run competes for no ghost.
 */
#include "game/editor/custom_play.h"
#include "game/level/attempt_replay.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "engine/render/car_model.h"
#include "engine/replay/ghost_car.h"
#include "engine/replay/ghost_store.h"
#include "engine/replay/replay_player.h"
#include "engine/replay/replay_system.h"
#include "engine/settings/settings.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/waypoint_path.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"

namespace game {
namespace {

// True only when the whole text is one number that fits: "12" gives 12, while "", "+3" and "12a"
// give false. "12a" still leaves 12 in `out`, so read it only after true.
bool parseInt(const std::string& s, int32_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Far off every canvas: a panel set aside there is neither drawn nor reachable, and stays
// shown, so nothing it does on being shown again happens twice.
constexpr engine::Vec2 kAside{100000, 100000};

// The decimal is kept only below 1: 0.5 reads "0.5x" and 2 reads "2x", but 1.5 would be rounded to
// "2x".
std::string speedText(float speed) {
  char buf[16];
  std::snprintf(buf, sizeof buf, speed < 1 ? "%.1fx" : "%.0fx", static_cast<double>(speed));
  return buf;
}

}  // namespace

void AttemptReplay::reflect(engine::ClassBuilder<AttemptReplay>& c) {
  c.field("controller", &AttemptReplay::controller)
      .field("viewer", &AttemptReplay::viewer)
      .field("hud", &AttemptReplay::hud)
      .field("timeLabel", &AttemptReplay::timeLabel)
      .field("speedLabel", &AttemptReplay::speedLabel)
      .field("viewLabel", &AttemptReplay::viewLabel)
      .field("pauseIcon", &AttemptReplay::pauseIcon)
      .operation("replay", &AttemptReplay::replay)
      .operation("closereplay", &AttemptReplay::closereplay)
      .operation("replaypause", &AttemptReplay::replaypause)
      .operation("replayspeed", &AttemptReplay::replayspeed)
      .operation("replayview", &AttemptReplay::replayview)
      .guarded();
}

std::string ghostKeyOf(int32_t level, int32_t car) {
  return "level" + std::to_string(level) + "-car" + std::to_string(car);
}

// The comparison is strict, so an equal time does not displace the kept run: 30.0 against 30.0 is
// false, 29.9 against 30.0 is true.
bool ranksAbove(const engine::Recording& candidate, const engine::Recording& best) {
  if (candidate.outcome != "complete") return false;
  if (best.outcome != "complete") return true;
  return candidate.outcomeSeconds < best.outcomeSeconds;
}

void AttemptReplay::start() {
  engine::Settings::of(world()).defineBool(engine::kGhostSetting, true);
  engine::ReplaySystem& replay = engine::ReplaySystem::of(world());
  // A mover's place on its path is saved as one float and read back from the same slot, so the two
  // functions must agree on the order of values.
  replay.addRewindable<BezierMover>(
      [](BezierMover& m, std::vector<float>& into) { into.push_back(m.pathParameter()); },
      [](BezierMover& m, const std::vector<float>& v) {
        if (!v.empty()) m.setPathParameter(v[0]);
      });
  gamemanag& level = controller->component<gamemanag>();
  const int32_t car = gerragecontrol::carselection;
  // Leaving here means no attempt is begun and ghostKey_ stays empty.
  if (car < 0 || static_cast<size_t>(car) >= level.Cars.size()) return;
  engine::GameObject& carObject = *level.Cars[static_cast<size_t>(car)];
  // A custom level races no ghost and files none under a built-in level's name.
  const bool custom = CustomPlay::of(world()).active();
  const int32_t levelNumber = custom ? 0 : world().prefs().getInt(keys::kLevel);
  // The values are stored as text and read back by applyAttemptSetup(), which needs both words.
  replay.beginAttempt(carObject, {{kSetupLevel, std::to_string(levelNumber)},
                                  {kSetupCar, std::to_string(car)}});
  // Set even for a run fed from a recording; update() keeps such a run away from the store by its
  // own check.
  ghostKey_ = custom ? std::string() : ghostKeyOf(levelNumber, car);
  if (custom) return;
  // A run that replays a recording races no ghost: it must go as the recorded one did.
  if (replay.feeding()) return;
  if (const engine::Recording* best = engine::GhostStore::of(world()).best(ghostKey_))
    engine::GhostCar::spawn(world(), *best, carObject.findComponent<engine::CarModel>());
}

void AttemptReplay::update() {
  engine::ReplaySystem& replay = engine::ReplaySystem::of(world());
  if (!replay.recording()) return;
  gamemanag& level = controller->component<gamemanag>();
  // The panels are read instead of levelcomplete and levelfailed, because the controller clears
  // those flags in the frame it shows a panel. If both panels are up, the run counts as complete.
  const char* outcome = level.levelcompletePanel->activeSelf() ? "complete"
                        : level.LevelfailedPanel->activeSelf() ? "failed"
                                                                : nullptr;
  if (!outcome) return;
  // Asked before finishAttempt(), so the answer describes the run being closed.
  const bool fed = replay.feeding();
  replay.finishAttempt(outcome);
  if (!fed && !ghostKey_.empty())
    engine::GhostStore::of(world()).offer(ghostKey_, replay.lastRecording(), ranksAbove);
}

void AttemptReplay::lateUpdate() {
  engine::ReplayPlayer& player = engine::ReplayPlayer::of(world());
  // Acts only when playback starts or stops, whichever way it stopped, so the viewer and HUD are
  // not switched every frame.
  if (player.playing() != viewing_) {
    viewing_ = player.playing();
    if (viewer) viewer->setActive(viewing_);
    if (hud) hud->setActive(!viewing_);
    setPanelsAside(viewing_);
  }
  if (!viewing_) return;
  setPanelsAside(true);  // the level controller shows a timed-out level's panel every frame
  if (timeLabel) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(player.time()));
    timeLabel->text = buf;
  }
  if (speedLabel) speedLabel->text = speedText(player.speed());
  if (viewLabel)
    viewLabel->text = player.view() == engine::ReplayPlayer::View::Chase ? "CHASE" : "ORBIT";
  if (pauseIcon) pauseIcon->shape = player.paused() ? "play" : "pause";
}

void AttemptReplay::setPanelsAside(bool aside) {
  gamemanag& level = controller->component<gamemanag>();
  auto& complete = level.levelcompletePanel->component<engine::UiRect>();
  auto& failed = level.LevelfailedPanel->component<engine::UiRect>();
  // Offsets are saved only on the first call that sets the panels aside. lateUpdate() repeats that
  // call every frame, and saving again would store kAside as the place to return to.
  if (aside && !aside_) {
    completeOffset_ = complete.offset;
    failedOffset_ = failed.offset;
  }
  if (aside) {
    complete.offset = kAside;
    failed.offset = kAside;
  } else if (aside_) {
    // Reached only after a save, so a call with false while nothing is aside leaves the panels
    // where they are.
    complete.offset = completeOffset_;
    failed.offset = failedOffset_;
  }
  aside_ = aside;
}

void AttemptReplay::replay() {
  engine::ReplaySystem& replay = engine::ReplaySystem::of(world());
  if (replay.recording()) return;  // only a finished attempt plays back
  engine::ReplayPlayer::of(world()).start(replay.lastRecording());
}

void AttemptReplay::closereplay() {
  engine::ReplayPlayer::of(world()).stop();
}

void AttemptReplay::replaypause() {
  engine::ReplayPlayer& p = engine::ReplayPlayer::of(world());
  p.setPaused(!p.paused());
}

void AttemptReplay::replayspeed() {
  engine::ReplayPlayer::of(world()).nextSpeed();
}

void AttemptReplay::replayview() {
  engine::ReplayPlayer& p = engine::ReplayPlayer::of(world());
  p.setView(p.view() == engine::ReplayPlayer::View::Chase ? engine::ReplayPlayer::View::Orbit
                                                           : engine::ReplayPlayer::View::Chase);
}

bool applyAttemptSetup(engine::World& world, const engine::Recording& recording) {
  const std::string* level = recording.setupValue(kSetupLevel);
  const std::string* car = recording.setupValue(kSetupCar);
  int32_t l = 0, c = 0;
  // Both words are parsed into locals before anything is written, which is why a bad car cannot
  // leave a changed level behind. Ranges are not checked: "99" passes here.
  if (!level || !car || !parseInt(*level, l) || !parseInt(*car, c)) return false;
  world.prefs().setInt(keys::kLevel, l);
  // start() reads this and the stored level, so both must be in place before the driving screen
  // starts.
  gerragecontrol::carselection = c;
  return true;
}

}  // namespace game
