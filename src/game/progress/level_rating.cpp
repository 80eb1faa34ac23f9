/*
 * Waits for the completion panel, then turns the finished drive into stars, once. update() polls
 * the panel through gamemanag; rate() gathers hits, bay alignment and time, passes them to
 * rateCompletion, and saves the result either with the custom level or through recordStars. It
 * then colours the stars and the reason lines, and may open the finale. Saving has to come before
 * the finale, because the total shown there is read back from the preferences. lastStars is
 * static, so the console's stars query reads it without an instance.
 */
#include "game/progress/level_rating.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/editor/custom_play.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/HitCheck.h"
#include "game/mechanics/parking_bay.h"
#include "game/progress/best_stars.h"
#include "game/state/keys.h"

namespace game {

int32_t LevelRating::lastStars = 0;

namespace {

void setLine(const engine::Ref<engine::GameObject>& o, const std::string& text, engine::Color c) {
  engine::GameObject* g = o.get();
  if (!g) return;
  if (auto* t = g->findComponent<engine::Text>()) {
    t->text = text;
    t->color = c;
  }
}

std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
  char line[128];
  std::snprintf(line, sizeof line, fmt, a, b, c, d);
  return line;
}

}  // namespace

void LevelRating::reflect(engine::ClassBuilder<LevelRating>& c) {
  c.field("gameManager", &LevelRating::gameManager)
      .field("timer", &LevelRating::timer)
      .field("stars", &LevelRating::stars)
      .field("reasons", &LevelRating::reasons)
      .field("finalePanel", &LevelRating::finalePanel)
      .field("finaleText", &LevelRating::finaleText)
      .field("earnedColor", &LevelRating::earnedColor)
      .field("missedColor", &LevelRating::missedColor)
      .field("metColor", &LevelRating::metColor)
      .field("missedLineColor", &LevelRating::missedLineColor)
      .shared("lastStars", &lastStars)
      .operation("closeFinale", &LevelRating::closeFinale);
}

void LevelRating::update() {
  if (rated_) return;
  engine::GameObject* manager = gameManager.get();
  if (!manager) return;
  const auto* gm = manager->findComponent<gamemanag>();
  if (!gm || !gm->levelcompletePanel || !gm->levelcompletePanel->activeInHierarchy()) return;
  // Nothing here clears rated_, so one component rates one completion, even if the panel is hidden
  // and shown again.
  rated_ = true;
  rate();
}

void LevelRating::rate() {
  const auto& gm = gameManager->component<gamemanag>();
  CustomPlay& custom = CustomPlay::of(world());
  // A custom level is rated like the first level and keeps its result beside its own file.
  const int32_t level = custom.active() ? 0 : world().prefs().getInt(keys::kLevel);
  // Whatever can't be found keeps its default: without a car the hits and offsets stay 0 and count
  // as met, while without a timer 0 seconds are left and the time star is missed.
  CompletionMeasures m;
  engine::GameObject* car = gm.Car.get();
  if (car) {
    if (const auto* hits = car->findComponent<HitCheck>()) m.hits = hits->hitsTaken();
    if (const ParkingBay* bay = ParkingBay::shown(world())) {
      const BayAlignment a = bay->alignmentOf(*car);
      m.angle = a.angle;
      m.across = a.across;
    }
  }
  if (custom.active())
    m.secondsAllowed = static_cast<float>(custom.level()->timeLimit);
  else if (level >= 1 && level <= static_cast<int32_t>(TimeControl::kLevelSeconds.size()))
    m.secondsAllowed = TimeControl::kLevelSeconds[static_cast<size_t>(level - 1)];
  if (engine::GameObject* t = timer.get())
    if (const auto* tc = t->findComponent<TimeControl>()) m.secondsLeft = std::max(tc->remaining(), 0.0f);

  // On level 1 with 60 s allowed, 20 s left passes the 15 s needed; one hit with the car 5 degrees
  // and 0.2 m off then gives 3 - 1 = 2 stars.
  const StarRating r = rateCompletion(level, m);
  const StarThresholds& need = starThresholds(level);
  lastStars = r.stars;
  if (custom.active())
    recordCustomResult(world(), {r.stars, std::max(m.secondsAllowed - m.secondsLeft, 0.0f),
                                 static_cast<int32_t>(m.hits)});
  else
    recordStars(world().prefs(), level, r.stars);

  for (size_t i = 0; i < stars.size(); ++i) {
    if (engine::GameObject* s = stars[i].get())
      if (auto* image = s->findComponent<engine::Image>())
        image->color = static_cast<int32_t>(i) < r.stars ? earnedColor : missedColor;
  }
  // Time left is rounded down and the need up, so a missed time never reads as enough: 14.4 s left
  // of 58 s shows 14 against 15.
  if (reasons.size() >= 3) {
    setLine(reasons[0],
            format("TIME LEFT  %.0f s   (3 stars: %.0f s)", std::floor(m.secondsLeft),
                   std::ceil(need.timeShare * m.secondsAllowed)),
            r.timeMet ? metColor : missedLineColor);
    setLine(reasons[1],
            m.hits == 0 ? std::string("HITS  0   (3 stars: none)")
                        : format("HITS  %.0f   (-%.0f star)", m.hits, m.hits),
            r.hitsMet ? metColor : missedLineColor);
    setLine(reasons[2],
            format("PARKED  %.0f deg, %.2f m off   (3 stars: %.0f deg, %.2f m)", m.angle,
                   std::fabs(m.across), need.maxAngle, need.maxAcross),
            r.alignmentMet ? metColor : missedLineColor);
  }

  // The finale comes once, after the first completion of the last level.
  if (level == kStarLevels && world().prefs().getInt(kFinaleKey) != 1) {
    // The key is set before the panel opens, so leaving without pressing its button doesn't bring
    // the finale back.
    world().prefs().setInt(kFinaleKey, 1);
    const int32_t total = totalStars(world().prefs());
    if (engine::GameObject* text = finaleText.get())
      if (auto* t = text->findComponent<engine::Text>())
        t->text = "ALL 10 LEVELS:  " + std::to_string(total) + " / " +
                  std::to_string(kStarLevels * kMaxStars) + " STARS";
    if (engine::GameObject* panel = finalePanel.get()) panel->setActive(true);
  }
}

void LevelRating::closeFinale() {
  if (engine::GameObject* panel = finalePanel.get()) panel->setActive(false);
}

}  // namespace game
