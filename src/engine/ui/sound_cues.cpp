/*
 * Plays sounds through the world's Audio in response to collisions, objects being enabled and a
 * fill bar growing.
 */
#include "engine/ui/sound_cues.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

void SoundOnContact::reflect(ClassBuilder<SoundOnContact>& c) {
  c.field("sound", &SoundOnContact::sound)
      .field("withTag", &SoundOnContact::withTag)
      .field("minInterval", &SoundOnContact::minInterval);
}

void SoundOnContact::onCollisionEnter(const Collision& collision) {
  const GameObject* other = collision.other ? collision.other : collision.otherCollider;
  if (!other || !other->compareTag(withTag)) return;
  const double now = world().time().unscaledClock();
  // A rejected contact leaves lastPlayed_ alone, so repeated contacts still sound once per
  // interval.
  if (now - lastPlayed_ < minInterval) return;
  lastPlayed_ = now;
  Audio::of(world()).play(sound);
}

void SoundOnShow::reflect(ClassBuilder<SoundOnShow>& c) {
  c.field("sound", &SoundOnShow::sound);
}

void SoundOnShow::onEnable() {
  if (world().creatingScene()) return;
  Audio::of(world()).play(sound);
}

void FillTickSound::reflect(ClassBuilder<FillTickSound>& c) {
  c.field("step", &FillTickSound::step);
}

void FillTickSound::start() {
  const Image& bar = gameObject().component<Image>();
  // The small addition counts a quotient just under a whole number, such as 2.99995, as 3.
  // Starting from the current fill keeps a bar that is already part full quiet.
  lastStep_ = step > 0 ? static_cast<int>(std::floor(bar.fillAmount() / step + 1e-4f)) : 0;
}

void FillTickSound::lateUpdate() {
  if (!(step > 0)) return;
  const Image& bar = gameObject().component<Image>();
  int now = static_cast<int>(std::floor(bar.fillAmount() / step + 1e-4f));
  if (now > lastStep_) Audio::of(world()).play(Sound::ParkingTick);
  // Stored on shrinking too, so a refill ticks again; a jump across several steps ticks once.
  lastStep_ = now;
}

}  // namespace engine
