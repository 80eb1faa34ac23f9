// Offline rendering and simple measurements of the audio output, for the audio tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/audio/audio.h"

namespace audio_test {

// Renders `seconds` of output in device-sized chunks, as a sound device would pull it.
inline std::vector<float> render(engine::AudioSystem& audio, float seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * static_cast<float>(audio.sampleRate())));
  for (size_t i = 0; i < out.size(); i += 512)
    audio.render(out.data() + i, std::min<size_t>(512, out.size() - i));
  return out;
}

// The samples from `from` to `to` seconds.
inline std::vector<float> span(const std::vector<float>& b, int rate, float from, float to) {
  auto first = std::min(b.size(), static_cast<size_t>(from * static_cast<float>(rate)));
  auto last = std::min(b.size(), static_cast<size_t>(to * static_cast<float>(rate)));
  return {b.begin() + static_cast<std::ptrdiff_t>(first),
          b.begin() + static_cast<std::ptrdiff_t>(last)};
}

inline float peak(const std::vector<float>& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::abs(s));
  return p;
}

inline float rms(const std::vector<float>& b) {
  double sum = 0;
  for (float s : b) sum += double(s) * s;
  return b.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

inline bool silent(const std::vector<float>& b) {
  return std::all_of(b.begin(), b.end(), [](float s) { return s == 0.0f; });
}

// Sign changes per second: for a waveform of fixed shape, proportional to its pitch.
inline float crossingsPerSecond(const std::vector<float>& b, int rate) {
  int n = 0;
  for (size_t i = 1; i < b.size(); ++i)
    if ((b[i - 1] < 0) != (b[i] < 0)) ++n;
  return b.size() < 2
             ? 0.0f
             : static_cast<float>(n) * static_cast<float>(rate) / static_cast<float>(b.size() - 1);
}

// The largest change from one sample to the next: a step (a click in the speaker) shows up
// as a change far above what the steady sound ever makes.
inline float largestStep(const std::vector<float>& b) {
  float m = 0;
  for (size_t i = 1; i < b.size(); ++i) m = std::max(m, std::abs(b[i] - b[i - 1]));
  return m;
}

// Appends `more` to `take`, so that measurements see the joins between renders too.
inline void append(std::vector<float>& take, const std::vector<float>& more) {
  take.insert(take.end(), more.begin(), more.end());
}

// Seconds from the start to the last sample above `threshold` (0 when there is none).
inline float soundingLength(const std::vector<float>& b, int rate, float threshold = 1e-4f) {
  for (size_t i = b.size(); i-- > 0;)
    if (std::abs(b[i]) > threshold) return static_cast<float>(i + 1) / static_cast<float>(rate);
  return 0;
}

}  // namespace audio_test
