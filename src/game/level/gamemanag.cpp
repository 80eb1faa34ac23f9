#include "game/level/gamemanag.h"

#include <array>
#include <string>

#include "engine/core/world.h"
#include "engine/vehicle/follow_camera.h"
#include "game/level/TimeControl.h"
#include "game/ads/ad_requests.h"
#include "game/editor/custom_play.h"
#include "game/screens/gerragecontrol.h"
#include "game/screens/levelslection.h"
#include "game/state/keys.h"
#include "game/yard/yard_dressing.h"
#include "engine/vehicle/vehicle_switches.h"

namespace game {

int32_t gamemanag::levelcomplete = 0;
int32_t gamemanag::levelfailed = 0;

namespace {

using ObjectField = engine::Ref<engine::GameObject> gamemanag::*;

// What start-up does for each level, level 1 first.
struct LevelSetup {
  bool startsCountdown;   // level 1 waits for its instruction panel to be closed
  bool showsInstruction;  // shown before the level's group
  ObjectField objects;    // the level's own group; none for level 10
  bool hidesExtraCar;     // after showing the group
  ObjectField marker;     // where the car starts
};

constexpr std::array<LevelSetup, 10> kLevels = {{
    {false, true, &gamemanag::level1objects, false, &gamemanag::level1position},
    {true, false, &gamemanag::level2objects, false, &gamemanag::level2position},
    {true, false, &gamemanag::level3objects, false, &gamemanag::level3position},
    {true, false, &gamemanag::level4objects, false, &gamemanag::level4position},
    {true, false, &gamemanag::level5objects, false, &gamemanag::level5position},
    {true, false, &gamemanag::level6objects, false, &gamemanag::level6position},
    {true, false, &gamemanag::level7objects, false, &gamemanag::level7position},
    {true, false, &gamemanag::level8objects, false, &gamemanag::level8position},
    {true, false, &gamemanag::level9objects, true, &gamemanag::level9position},
    {true, false, nullptr, false, &gamemanag::level10startingpoints},
}};

// The garage offers three cars; the controller accepts any index up to this one.
constexpr int32_t kLastCarIndex = 4;

}  // namespace

void gamemanag::reflect(engine::ClassBuilder<gamemanag>& c) {
  c.shared("levelcomplete", &levelcomplete)
      .field("Cars", &gamemanag::Cars)
      .field("Trakcamera", &gamemanag::Trakcamera)
      .shared("levelfailed", &levelfailed)
      .field("carcontrolpanel", &gamemanag::carcontrolpanel)
      .field("Car", &gamemanag::Car)
      .field("levelcompletePanel", &gamemanag::levelcompletePanel)
      .field("LevelfailedPanel", &gamemanag::LevelfailedPanel)
      .field("resumePanel", &gamemanag::resumePanel)
      .field("level1objects", &gamemanag::level1objects)
      .field("level1position", &gamemanag::level1position)
      .field("level2objects", &gamemanag::level2objects)
      .field("level2position", &gamemanag::level2position)
      .field("level3objects", &gamemanag::level3objects)
      .field("level3position", &gamemanag::level3position)
      .field("level4objects", &gamemanag::level4objects)
      .field("level4position", &gamemanag::level4position)
      .field("level5objects", &gamemanag::level5objects)
      .field("level5position", &gamemanag::level5position)
      .field("level6objects", &gamemanag::level6objects)
      .field("level6position", &gamemanag::level6position)
      .field("level7objects", &gamemanag::level7objects)
      .field("level7position", &gamemanag::level7position)
      .field("level8objects", &gamemanag::level8objects)
      .field("level8position", &gamemanag::level8position)
      .field("level9objects", &gamemanag::level9objects)
      .field("level9position", &gamemanag::level9position)
      .field("level10startingpoints", &gamemanag::level10startingpoints)
      .field("extracar", &gamemanag::extracar)
      .field("instruction", &gamemanag::instruction)
      .field("settingpanel", &gamemanag::settingpanel)
      .operation("levelcomp", &gamemanag::levelcomp)
      .operation("setngon", &gamemanag::setngon)
      .operation("stering", &gamemanag::stering)
      .operation("tilt", &gamemanag::tilt)
      .operation("buuton", &gamemanag::buuton)
      .operation("next", &gamemanag::next)
      .operation("restart", &gamemanag::restart)
      .operation("pause", &gamemanag::pause)
      .operation("onresume", &gamemanag::onresume)
      .operation("home", &gamemanag::home)
      .operation("off", &gamemanag::off)
      .guarded();
}

void gamemanag::start() {
  requestAds({ads::HideLargeZeloBanner, ads::HideSmallZeloBannerTR, ads::HideLargeZeloBannerRight});
  setTimeScale(1);
  levelcomplete = 0;
  levelfailed = 0;
  // A custom level is none of the ten: no built-in group, no completion mark (its stage
  // places the car and starts the countdown).
  getLevel = CustomPlay::of(world()).active() ? 0 : world().prefs().getInt(keys::kLevel);

  int32_t k = gerragecontrol::carselection;
  if (k >= 0 && k <= kLastCarIndex) {
    // An index beyond the scene's cars ends start-up here: no level is set up.
    engine::GameObject& car = *Cars.at(static_cast<size_t>(k));
    car.setActive(true);
    Trakcamera->component<engine::FollowCamera>().setTarget(&car);
    Car = car;
  }
  setUpLevel();
}

void gamemanag::setUpLevel() {
  if (getLevel < 1 || getLevel > static_cast<int32_t>(kLevels.size())) return;
  const LevelSetup& level = kLevels[static_cast<size_t>(getLevel - 1)];
  if (level.startsCountdown) TimeControl::StopLevelTime = 1;
  if (level.showsInstruction) instruction->setActive(true);
  if (level.objects) (this->*level.objects)->setActive(true);
  if (level.hidesExtraCar) extracar->setActive(false);
  engine::GameObject& marker = *(this->*level.marker);
  Car->setPosition(marker.position());
  Car->setRotation(marker.rotation());
  // Last, so the theme's props are placed against everything the level now shows.
  dressLevelYard(world(), marker.position());
}

void gamemanag::update() {
  if (levelcomplete == 1) {
    TimeControl::StopLevelTime = 0;
    endOfLevelAds();
    carcontrolpanel->setActive(false);
    levelcompletePanel->setActive(true);
    world().log().info(std::to_string(world().prefs().getInt(keys::kScore)));
    guard("levelcomp", [this] { levelcomp(); });
    // The parking detector's reward waits for the completion mark (and what else this frame
    // records of the completion); they reach the file together at the end of the frame.
    world().prefs().release();
    levelcomplete = 0;
  }
  // A completion and a failure raised before the same frame are both handled in it.
  if (levelfailed == 1) {
    endOfLevelAds();
    carcontrolpanel->setActive(false);
    LevelfailedPanel->setActive(true);
    levelfailed = 0;
  }
}

void gamemanag::endOfLevelAds() {
  if (adonce) return;
  requestAds({ads::ShowSmallZeloBannerTR, ads::ShowLargeZeloBannerRight, ads::ShowSmallZeloBannerBL,
              ads::Show_Vantro_Zelo});
  adonce = true;
}

void gamemanag::levelcomp() {
  if (getLevel >= 1 && getLevel <= static_cast<int32_t>(kLevels.size()))
    world().prefs().setInt(keys::levelKey(getLevel), 1);
}

void gamemanag::setTimeScale(float scale) {
  world().time().setTimeScale(scale);
}

void gamemanag::setngon() {
  setTimeScale(0);
  settingpanel->setActive(true);
}

void gamemanag::leaveSettings() {
  settingpanel->setActive(false);
  setTimeScale(1);
}

void gamemanag::stering() {
  engine::VehicleSwitches::of(world()).wheelSteering = true;
  engine::VehicleSwitches::of(world()).tiltSteering = false;
  leaveSettings();
}

void gamemanag::tilt() {
  engine::VehicleSwitches::of(world()).tiltSteering = true;
  engine::VehicleSwitches::of(world()).wheelSteering = false;
  leaveSettings();
}

void gamemanag::buuton() {
  engine::VehicleSwitches::of(world()).wheelSteering = false;
  engine::VehicleSwitches::of(world()).tiltSteering = false;
  leaveSettings();
}

void gamemanag::next() {
  requestAds(
      {ads::HideSmallZeloBannerTR, ads::HideLargeZeloBannerRight, ads::HideSmallZeloBannerBL});
  // A custom level goes back to where it was started from (the editor, for a test drive).
  const CustomPlay& custom = CustomPlay::of(world());
  world().loadScene(custom.active() ? custom.returnScene() : scenes::kLevelSelection);
}

void gamemanag::restart() {
  requestAds({ads::HideSmallZeloBannerBL, ads::ShowLargeZeloBannerRight});
  // The level selection sees the flag at start-up and reloads this screen for the same level.
  levelslection::restart = 1;
  world().loadScene(scenes::kLevelSelection);
}

void gamemanag::pause() {
  setTimeScale(0);
  resumePanel->setActive(true);
  requestAds({ads::ShowSmallZeloBannerTR, ads::ShowLargeZeloBannerRight, ads::ShowSmallZeloBannerBL,
              ads::Show_Vantro_Zelo});
}

void gamemanag::onresume() {
  setTimeScale(1);
  requestAds(
      {ads::HideSmallZeloBannerTR, ads::HideLargeZeloBannerRight, ads::HideSmallZeloBannerBL});
  resumePanel->setActive(false);
}

void gamemanag::home() {
  // The scene changes at the end of the frame, so the ad calls after it still run.
  world().loadScene(scenes::kMainMenu);
  requestAds({ads::HideSmallZeloBannerBL, ads::ShowLargeZeloBannerRight});
}

void gamemanag::off() {
  // First, so the countdown starts even when the panel reference is missing.
  TimeControl::StopLevelTime = 1;
  instruction->setActive(false);
}

}  // namespace game
