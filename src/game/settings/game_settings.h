// Every setting the player can change, with its default (README.md lists them for players):
//
//   volume.master, volume.engine, volume.effects, volume.ui   0..100, 100
//   steering.sensitivity 0..100, 50; steering.deadzone 0..100, 5
//   controls.steering     wheel | buttons | tilt, wheel (the gear button's choice, kept)
//   controls.rumble       on
//   camera.default        follow | high | bumper, follow
//   quality               auto | light | medium | full, auto
//   view.guide-lines on, view.parking-sensors on, view.ghost on, view.reduced-motion off,
//   view.show-fps off
//   key.accelerate .. key.back   SDL key names (key_bindings.h)
//
// A module that reads one of them defines it where it starts, with the same definition (the
// settings store allows that), so it works without this table too; this table makes them all
// known before the settings file is read, so none of the file's values is taken for unknown.
#pragma once

namespace engine {
class World;
}

namespace game {

void defineGameSettings(engine::World& world);

// Keeps "controls.steering" and the vehicle package's run-wide steering switches in step
// both ways: the settings panel's choice sets the switches, and a choice made with the
// driving screen's gear button is stored in the setting, so it is the mode of the next run.
// The setting is applied to the switches once here, as the run's starting mode.
void followSteeringSetting(engine::World& world);

}  // namespace game
