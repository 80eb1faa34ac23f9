// Audio inside a running World: the game's handle, installing the system, and the frame
// boundary that lets a car's engine note live exactly as long as the car drives.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/audio/audio.h"
#include "engine/automation/console.h"
#include "engine/register.h"
#include "rendering.h"
#include "support/test_world.h"

namespace {

using audio_test::render;
using audio_test::rms;
using audio_test::silent;
using engine::Audio;
using engine::AudioSystem;

// Stands in for the vehicle package: sets the engine note from update(), every frame.
class EngineSound : public engine::Component {
 public:
  float speed = 6;  // m/s
  static void reflect(engine::ClassBuilder<EngineSound>& c) {
    c.field("speed", &EngineSound::speed);
  }

 private:
  void update() override { Audio::of(world()).engineNote(speed, 0.5f); }
};

void registerEngineSound(engine::ClassRegistry& r) {
  r.add<EngineSound>("EngineSound");
}

class WorldAudio : public testing::Test {
 protected:
  WorldAudio() : t_(registerEngineSound) {
    auto audio = std::make_unique<AudioSystem>();
    audio_ = audio.get();
    engine::installAudio(t_.world(), std::move(audio));
  }
  // Runs one frame and renders the sound of it.
  std::vector<float> frame() {
    t_.frames(1);
    return render(*audio_, 1.0f / 60.0f);
  }
  // Runs frames for `seconds` and renders the sound of the last 0.1 s.
  std::vector<float> lastTenthAfter(float seconds) {
    std::vector<float> last;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      auto f = frame();
      last.insert(last.end(), f.begin(), f.end());
      if (last.size() > static_cast<size_t>(AudioSystem::kDefaultSampleRate / 10))
        last.erase(last.begin(), last.begin() + static_cast<long>(f.size()));
    }
    return last;
  }

  testing_support::TestWorld t_;
  AudioSystem* audio_;
};

TEST_F(WorldAudio, TheEngineNoteLastsExactlyAsLongAsTheCarDrives) {
  engine::GameObject& car = t_.world().createObject("Car");
  car.addComponent<EngineSound>();
  EXPECT_GT(rms(lastTenthAfter(0.5f)), 0.05f);

  t_.world().time().setTimeScale(0);  // the level is frozen; update still runs
  EXPECT_GT(rms(lastTenthAfter(0.5f)), 0.05f);

  car.setActive(false);  // the car is hidden: nothing sets the note any more
  EXPECT_TRUE(silent(lastTenthAfter(0.6f)));

  car.setActive(true);
  EXPECT_GT(rms(lastTenthAfter(0.5f)), 0.05f);
  t_.world().destroy(car);
  EXPECT_TRUE(silent(lastTenthAfter(0.6f)));
}

TEST_F(WorldAudio, ASuspendedWorldIsSilentAndComesBack) {
  t_.world().createObject("Car").addComponent<EngineSound>();
  lastTenthAfter(0.5f);
  t_.world().setSuspended(engine::World::Suspension::Background, true);
  EXPECT_TRUE(silent(lastTenthAfter(0.3f)));
  EXPECT_FALSE(t_.world().audio().paused());
  t_.world().setSuspended(engine::World::Suspension::Background, false);
  EXPECT_GT(rms(lastTenthAfter(0.5f)), 0.05f);
}

TEST_F(WorldAudio, ThePauseSwitchIsTheWorldsAudioControlAndTheConsoleSeesIt) {
  std::ostringstream out, err;
  engine::Console console(t_.world(), out, err);
  engine::addEngineConsoleCommands(console);
  t_.world().audio().setPaused(true);
  EXPECT_TRUE(audio_->paused());
  EXPECT_NO_THROW(console.execute("expect audio-paused true"));
  t_.world().createObject("Car").addComponent<EngineSound>();
  EXPECT_TRUE(silent(lastTenthAfter(0.3f)));
  t_.world().audio().setPaused(false);
  EXPECT_NO_THROW(console.execute("expect audio-paused false"));
  EXPECT_GT(rms(lastTenthAfter(0.3f)), 0.05f);
}

TEST(InstallAudio, KeepsThePauseOfTheControlItReplacesAndAddsTheFrameMarkerOnce) {
  testing_support::TestWorld t;
  t.world().audio().setPaused(true);  // the headless control, switched before the swap
  engine::installAudio(t.world(), std::make_unique<AudioSystem>());
  EXPECT_TRUE(t.world().audio().paused());
  engine::installAudio(t.world(), std::make_unique<AudioSystem>());
  EXPECT_TRUE(t.world().audio().paused());
  EXPECT_TRUE(Audio::of(t.world()).available());
  // A second AudioFrames would mark two frame boundaries per frame and cut every note.
  auto& audio = dynamic_cast<AudioSystem&>(t.world().audio());
  audio.setPaused(false);
  t.frames(1);
  audio.engineNote(6, 0.5f);
  t.frames(1);
  render(audio, 0.1f);
  EXPECT_GT(rms(render(audio, 0.05f)), 0.05f);
}

TEST(AudioHandle, DoesNothingInAWorldWithoutAnAudioSystem) {
  testing_support::TestWorld t;  // headless audio control only
  Audio audio = Audio::of(t.world());
  EXPECT_FALSE(audio.available());
  audio.play(engine::Sound::Click);
  audio.thump(5);
  audio.engineNote(5, 1);
  audio.squeal(1);
  t.frames(2);
}

}  // namespace
