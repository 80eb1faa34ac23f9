#include "engine/audio/sdl_audio.h"

#include <SDL.h>

#include <string>

namespace engine {
namespace {

// What the device's callback needs. It is made before the device opens and handed to SDL as
// the callback's user data; the device starts paused, so the callback first runs after
// `system` is set.
struct DeviceLink {
  AudioSystem* system = nullptr;
};

void SDLCALL fillDeviceBuffer(void* userdata, Uint8* stream, int length) {
  auto* link = static_cast<DeviceLink*>(userdata);
  // The device was opened for mono 32-bit float samples and SDL converts from there.
  link->system->render(reinterpret_cast<float*>(stream),
                       static_cast<size_t>(length) / sizeof(float));
}

class SdlAudioSystem final : public AudioSystem {
 public:
  SdlAudioSystem(int sampleRate, SDL_AudioDeviceID device, std::unique_ptr<DeviceLink> link)
      : AudioSystem(sampleRate), device_(device), link_(std::move(link)) {
    link_->system = this;
    SDL_PauseAudioDevice(device_, 0);
  }
  ~SdlAudioSystem() override {
    // Closing waits for a running callback to return, so the mixer outlives its last use.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool hasDevice() const override { return true; }

 private:
  SDL_AudioDeviceID device_;
  std::unique_ptr<DeviceLink> link_;
};

void reportSilent(Log& log, const std::string& why) {
  log.info("No sound device (" + why + "): the game runs silent");
}

}  // namespace

std::unique_ptr<AudioSystem> openSdlAudio(Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reportSilent(log, SDL_GetError());
    return std::make_unique<AudioSystem>();
  }
  SDL_AudioSpec want{};
  want.freq = AudioSystem::kDefaultSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // ~11 ms at 48 kHz: a click lands within a frame of its press
  want.callback = fillDeviceBuffer;
  auto link = std::make_unique<DeviceLink>();
  want.userdata = link.get();
  SDL_AudioSpec have{};
  // Only the rate may differ (the mixer renders at any rate); SDL converts the sample format
  // and the channel count to what the hardware takes.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    reportSilent(log, why);
    return std::make_unique<AudioSystem>();
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  log.info("Sound: " + std::string(driver ? driver : "unknown") + " device at " +
           std::to_string(have.freq) + " Hz");
  return std::make_unique<SdlAudioSystem>(have.freq, device, std::move(link));
}

}  // namespace engine
