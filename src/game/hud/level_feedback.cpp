/*
 * Watches the level's state once a frame and answers changes in it with text, colour, sound and
 * motion. Each component remembers what it saw last frame (panel shown, whole seconds, hit count)
 * and acts on the difference, so a lasting state does not set it off again and again.
 * FailureReport and HitFeedback share LevelFailure's static reason: the first resets it in start,
 * the second polls it for a barrier touch. HitFeedback's react arms timers and effects, and its
 * update draws from those timers and runs them down.
 */
#include "game/hud/level_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/follow_camera.h"
#include "game/level/TimeControl.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/HitCheck.h"

namespace game {
namespace {

const HitCheck* hitCheckOf(const engine::Ref<engine::GameObject>& gameManager) {
  const engine::GameObject* gm = gameManager.get();
  const auto* manager = gm ? gm->findComponent<gamemanag>() : nullptr;
  const engine::GameObject* car = manager ? manager->Car.get() : nullptr;
  return car ? car->findComponent<HitCheck>() : nullptr;
}

// Every Image at or under `root`, depth first (a template, so the walk each frame allocates
// nothing for the callback).
template <typename Fn>
void forEachImage(engine::GameObject& root, Fn&& fn) {
  if (auto* image = root.findComponent<engine::Image>()) fn(*image);
  for (engine::GameObject* child : root.children()) forEachImage(*child, fn);
}

engine::Text* textOf(const engine::Ref<engine::GameObject>& o) {
  engine::GameObject* g = o.get();
  return g ? g->findComponent<engine::Text>() : nullptr;
}

}  // namespace

// --- FailureReport ---

void FailureReport::reflect(engine::ClassBuilder<FailureReport>& c) {
  c.field("gameManager", &FailureReport::gameManager)
      .field("reason", &FailureReport::reason)
      .field("hits", &FailureReport::hits)
      .shared("failReason", &LevelFailure::reason);
}

const char* FailureReport::reasonLine(int32_t reason) {
  switch (static_cast<FailReason>(reason)) {
    case FailReason::Time:
      return "TIME RAN OUT";
    case FailReason::Hits:
      return "THAT WAS THE THIRD HIT";
    case FailReason::Barrier:
      return "YOU TOUCHED A BARRIER";
    case FailReason::None:
      break;
  }
  return "";
}

void FailureReport::start() {
  // The reason is static and outlives this component, so one left from an earlier attempt would
  // otherwise be reported again.
  LevelFailure::reset();
}

void FailureReport::update() {
  const engine::GameObject* gm = gameManager.get();
  const auto* manager = gm ? gm->findComponent<gamemanag>() : nullptr;
  if (!manager || !manager->LevelfailedPanel) return;
  const bool panelShown = manager->LevelfailedPanel->activeInHierarchy();
  // The lines are filled only on the frame the panel goes from hidden to shown; hiding it clears
  // shown_, so the next showing fills them anew.
  if (!panelShown || shown_) {
    shown_ = panelShown;
    return;
  }
  shown_ = true;
  if (engine::Text* t = textOf(reason); t && LevelFailure::reason != 0)
    t->text = reasonLine(LevelFailure::reason);
  if (engine::Text* t = textOf(hits)) {
    const HitCheck* hc = hitCheckOf(gameManager);
    t->text = "HITS TAKEN: " + std::to_string(hc ? hc->hitsTaken() : 0);
  }
}

// --- CountdownWarning ---

void CountdownWarning::reflect(engine::ClassBuilder<CountdownWarning>& c) {
  c.field("timer", &CountdownWarning::timer)
      .field("label", &CountdownWarning::label)
      .field("amberBelow", &CountdownWarning::amberBelow)
      .field("redBelow", &CountdownWarning::redBelow)
      .field("amber", &CountdownWarning::amber)
      .field("red", &CountdownWarning::red);
}

void CountdownWarning::start() {
  if (engine::Text* t = textOf(label)) normal_ = t->color;
}

void CountdownWarning::update() {
  engine::Text* text = textOf(label);
  engine::GameObject* t = timer.get();
  const auto* countdown = t ? t->findComponent<TimeControl>() : nullptr;
  if (!text || !countdown) return;
  const float left = countdown->remaining();
  const bool running = TimeControl::StopLevelTime == 1 && left >= 0;
  // Red is tested before amber because a time below redBelow is normally below amberBelow too:
  // with the defaults, 4 s gives red, 7 s amber and 12 s the normal colour.
  text->color = !running ? normal_ : left < redBelow ? red : left < amberBelow ? amber : normal_;
  if (!running) {
    // -1 means there is no earlier frame to compare with, so the first frame after a stop sets the
    // baseline without a tick.
    lastWhole_ = -1;
    return;
  }
  // A tick as each whole second passes while the time is low; none while frozen.
  const auto whole = static_cast<int32_t>(std::ceil(left));
  // Going from 9.02 to 8.98 s takes whole from 10 to 9 and ticks; a frame that skips several
  // seconds still ticks once.
  if (lastWhole_ >= 0 && whole < lastWhole_ && left < amberBelow) {
    engine::Audio::of(world()).play(engine::Sound::CountdownTick);
    ++ticks_;
  }
  lastWhole_ = whole;
}

// --- HitFeedback ---

void HitFeedback::reflect(engine::ClassBuilder<HitFeedback>& c) {
  c.field("gameManager", &HitFeedback::gameManager)
      .field("camera", &HitFeedback::camera)
      .field("flash", &HitFeedback::flash)
      .field("counter", &HitFeedback::counter)
      .field("flashSeconds", &HitFeedback::flashSeconds)
      .field("pulseSeconds", &HitFeedback::pulseSeconds)
      .field("pulseScale", &HitFeedback::pulseScale)
      .field("shakeSeconds", &HitFeedback::shakeSeconds)
      .field("shakeMetres", &HitFeedback::shakeMetres)
      .field("rumbleStrength", &HitFeedback::rumbleStrength)
      .field("rumbleSeconds", &HitFeedback::rumbleSeconds);
}

void HitFeedback::start() {
  engine::Settings& settings = engine::Settings::of(world());
  settings.defineBool("view.reduced-motion", false);
  settings.defineBool("controls.rumble", true);
  if (engine::GameObject* c = counter.get())
    if (const auto* rect = c->findComponent<engine::UiRect>()) counterSize_ = rect->size;
  if (engine::GameObject* f = flash.get()) {
    // Alphas are recorded in the walk's order, before a fade touches them; update pairs them by
    // index with flashImages_, which the same walk gathers.
    forEachImage(*f, [&](engine::Image& image) { flashAlpha_.push_back(image.color.a); });
    f->setActive(false);
  }
  // Hits counted before this start must not set off a reaction.
  if (const HitCheck* hc = hitCheckOf(gameManager)) hitsSeen_ = hc->hitsTaken();
}

void HitFeedback::react() {
  ++reactions_;
  // A new hit during a flash restarts both timers at full length instead of adding to them.
  flashLeft_ = flashSeconds;
  pulseLeft_ = pulseSeconds;
  engine::Settings& settings = engine::Settings::of(world());
  if (!settings.getBool("view.reduced-motion"))
    if (engine::GameObject* cam = camera.get())
      if (auto* follow = cam->findComponent<engine::FollowCamera>())
        follow->shake(shakeSeconds, shakeMetres);
  if (settings.getBool("controls.rumble")) {
    world().input().rumbleStrength = rumbleStrength;
    world().input().rumbleSeconds = rumbleSeconds;
  }
}

void HitFeedback::update() {
  const gamemanag* manager = manager_.of(gameManager, world());
  if (const HitCheck* hc = manager ? hitCheck_.of(manager->Car, world()) : nullptr) {
    // Several hits within one frame give one reaction, and a count that falls just moves the
    // baseline.
    if (hc->hitsTaken() > hitsSeen_) react();
    hitsSeen_ = hc->hitsTaken();
  }
  if (!barrierSeen_ && LevelFailure::current() == FailReason::Barrier) {
    // Latched for good: while the failure reason stays set, each later frame would otherwise react
    // again.
    barrierSeen_ = true;
    react();
  }

  const float dt = world().time().unscaledDeltaTime();
  if (engine::GameObject* f = flash.get()) {
    // With 0.225 s left of 0.45, fade is 0.5; a flashSeconds of 0 gives 0 instead of a division by
    // zero and keeps the flash hidden.
    const float fade = flashSeconds > 0 ? std::clamp(flashLeft_ / flashSeconds, 0.0f, 1.0f) : 0;
    if (f->activeSelf() != (fade > 0)) f->setActive(fade > 0);
    // The flash's Images, found again only when the scene's structure has changed.
    if (flashImagesOf_ != flash.id() || flashImagesAt_ != world().structureVersion()) {
      flashImages_.clear();
      forEachImage(*f, [&](engine::Image& image) { flashImages_.push_back(&image); });
      flashImagesOf_ = flash.id();
      flashImagesAt_ = world().structureVersion();
    }
    for (size_t i = 0; i < flashImages_.size() && i < flashAlpha_.size(); ++i)
      flashImages_[i]->color.a = flashAlpha_[i] * fade;
  }
  if (engine::UiRect* rect = counterRect_.of(counter, world())) {
    // Halfway through, p is 0.5 and a pulseScale of 1.3 gives 1 + 0.3 * 0.25 = 1.075. The factor
    // applies to the size saved in start, not the current one, so repeated pulses do not compound.
    const float p = pulseSeconds > 0 ? std::clamp(pulseLeft_ / pulseSeconds, 0.0f, 1.0f) : 0;
    // Up at once, then eased back down.
    rect->size = counterSize_ * (1 + (pulseScale - 1) * p * p);
  }
  // Run down after drawing, so the frame of a hit shows the flash and the pulse at full strength.
  flashLeft_ = std::max(0.0f, flashLeft_ - dt);
  pulseLeft_ = std::max(0.0f, pulseLeft_ - dt);
}

}  // namespace game
