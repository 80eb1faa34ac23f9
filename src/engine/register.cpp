/*
 * Fills the two tables its caller hands in: component classes by name in a ClassRegistry, and each
 * engine module's commands in a Console. Both functions keep no state of their own and work only
 * on the object passed by reference. Neither calls the other, so a caller can fill one table
 * without the other.
 */
#include "engine/register.h"

#include "engine/ads/ads_console.h"
#include "engine/audio/audio_console.h"
#include "engine/animation/animator.h"
#include "engine/animation/turntable.h"
#include "engine/ui/sound_cues.h"
#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "engine/settings/settings_console.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/car_model.h"
#include "engine/platform/platform_console.h"
#include "engine/render/material.h"
#include "engine/render/render_console.h"
#include "engine/render/sun.h"
#include "engine/ui/back_key.h"
#include "engine/ui/clear_of_ads.h"
#include "engine/ui/fill_over_time.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "engine/ui/version_text.h"
#include "engine/ui/ui_console.h"
#include "engine/replay/ghost_car.h"
#include "engine/replay/replay_console.h"
#include "engine/replay/replay_scrub_bar.h"
#include "engine/replay/rewind_button.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_console.h"
#include "engine/vehicle/driving_controls.h"
#include "engine/vehicle/follow_camera.h"
#include "engine/vehicle/guide_lines.h"
#include "engine/vehicle/parking_sensor_display.h"
#include "engine/vehicle/parking_sensors.h"

namespace engine {

// The quoted name is separate from the C++ type: renaming a class in code leaves its registered
// name as it was until the text here is edited too. A new component class needs a line here and
// its header included above.
void registerEngineClasses(ClassRegistry& r) {
  r.add<Canvas>("Canvas");
  r.add<UiRect>("UiRect");
  r.add<Text>("Text");
  r.add<Image>("Image");
  r.add<Button>("Button");
  r.add<Slider>("Slider");
  r.add<BackKey>("BackKey");
  r.add<ClearOfAds>("ClearOfAds");
  r.add<FillOverTime>("FillOverTime");
  r.add<VersionText>("VersionText");
  r.add<FollowCamera>("FollowCamera");
  r.add<Animator>("Animator");
  r.add<Turntable>("Turntable");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<SoundOnShow>("SoundOnShow");
  r.add<SoundOnContact>("SoundOnContact");
  r.add<FillTickSound>("FillTickSound");
  r.add<Rigidbody>("Rigidbody");
  r.add<Collider>("Collider");
  r.add<ContactLog>("ContactLog");
  r.add<CarController>("CarController");
  r.add<DrivingControls>("DrivingControls");
  r.add<SteeringWheel>("SteeringWheel");
  r.add<DriveButton>("DriveButton");
  r.add<Camera>("Camera");
  r.add<Sun>("Sun");
  r.add<CarModel>("CarModel");
  r.add<GuideLines>("GuideLines");
  r.add<ParkingSensors>("ParkingSensors");
  r.add<ParkingSensorDisplay>("ParkingSensorDisplay");
  r.add<RewindButton>("RewindButton");
  r.add<ReplayScrubBar>("ReplayScrubBar");
  r.add<GhostCar>("GhostCar");
}

// Hands the same console to one function per module, in this order. Nothing is returned, so a
// caller learns of no failure from the result. addWindowCommands is not called here: it also takes
// a WindowedApp pointer, which this function does not have. A module with new commands adds them
// in its own function; only a new module needs another line.
void addEngineConsoleCommands(Console& console) {
  addUiConsoleCommands(console);
  addRenderConsoleCommands(console);
  addAudioConsoleCommands(console);
  addAdsConsoleCommands(console);
  addDrivingConsoleCommands(console);
  addReplayConsoleCommands(console);
  addSettingsConsoleCommands(console);
  addPlatformConsoleCommands(console);
}

}  // namespace engine
