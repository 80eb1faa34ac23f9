// The sound device path, through SDL's own stand-in drivers: none usable, the dummy device
// (pulls the mixer in real time) and the disk device (records what the mixer gave it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sdl_audio.h"
#include "rendering.h"
#include "support/test_world.h"

namespace {

using engine::AudioSystem;
using engine::LogLevel;

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Waits until the device has pulled `seconds` of sound (at most 5 s of real time).
bool waitForRendered(const AudioSystem& audio, float seconds) {
  auto wanted = static_cast<uint64_t>(seconds * static_cast<float>(audio.sampleRate()));
  for (int i = 0; i < 500 && audio.framesRendered() < wanted; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return audio.framesRendered() >= wanted;
}

TEST(SdlAudio, NoUsableDeviceIsOneInformationLineAndTheGameRunsSilent) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  engine::Log log;
  engine::CaptureSink lines(log);
  auto audio = engine::openSdlAudio(log);
  ASSERT_TRUE(audio);
  EXPECT_FALSE(audio->hasDevice());
  ASSERT_EQ(lines.lines().size(), 1u);
  EXPECT_EQ(lines.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(lines.lines()[0].text.rfind("No sound device (", 0), 0u) << lines.lines()[0].text;
  // Everything the game calls still works.
  audio->play(engine::Sound::Click);
  audio->engineNote(5, 1);
  audio->setPaused(true);
  EXPECT_TRUE(audio->paused());
}

TEST(SdlAudio, ADeviceCallsTheMixerOnItsOwnThread) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  engine::Log log;
  engine::CaptureSink lines(log);
  auto audio = engine::openSdlAudio(log);
  ASSERT_TRUE(audio->hasDevice());
  ASSERT_EQ(lines.lines().size(), 1u);
  EXPECT_EQ(lines.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(lines.lines()[0].text,
            "Sound: dummy device at " + std::to_string(audio->sampleRate()) + " Hz");
  // The main loop keeps talking to it while the device thread renders.
  for (int i = 0; i < 20; ++i) {
    audio->frameStarted(false);
    audio->engineNote(static_cast<float>(i), 0.5f);
    audio->play(engine::Sound::ParkingTick);
    audio->setPaused(i % 2 == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(waitForRendered(*audio, 0.1f));
}

// What reached the device, from the disk driver's file (mono 32-bit float, as opened).
std::vector<float> recordOnDisk(bool paused) {
  testing_support::TempDir dir;
  auto file = dir.path() / "out.raw";
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", file.string());
    engine::Log log;
    auto audio = engine::openSdlAudio(log);
    if (!audio->hasDevice()) return {};
    audio->setPaused(paused);
    audio->engineNote(8, 0.8f);
    audio->play(engine::Sound::LevelComplete);
    waitForRendered(*audio, 0.3f);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

TEST(SdlAudio, TheDeviceGetsTheMixersSoundAndSilenceWhilePaused) {
  auto playing = recordOnDisk(false);
  ASSERT_GT(playing.size(), 4800u) << "the disk device recorded nothing";
  EXPECT_GT(audio_test::rms(playing), 0.05f);
  auto paused = recordOnDisk(true);
  ASSERT_GT(paused.size(), 4800u);
  EXPECT_TRUE(audio_test::silent(paused));
}

}  // namespace
