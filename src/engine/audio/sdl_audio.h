// The sound device of a windowed run: an SDL audio device whose callback renders an
// AudioSystem on SDL's audio thread.
#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine {

// Opens the system's default sound device (SDL's audio subsystem is initialised here and
// released with the returned system) and starts it playing. Writes one information line to
// `log` either way: the device's driver and rate, or why there is none. With no usable
// device (no sound hardware, as in CI) it returns an AudioSystem that plays nowhere: not an
// error, the game runs silent. Call on the main thread; the result goes to installAudio.
std::unique_ptr<AudioSystem> openSdlAudio(Log& log);

}  // namespace engine
