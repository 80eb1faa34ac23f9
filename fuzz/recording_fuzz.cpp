// Recordings (the ghost files): any bytes decode to a recording or to a message, never a crash
// or a huge allocation, and a decoded recording encodes to bytes that decode to the same
// recording again.
//
// A file's checksum would stop nearly every mutated input at the first check, so an input
// whose first byte is odd is taken as a payload and given a valid header and checksum: the
// fuzzer then reaches every part of the payload's decoder.
#include <cstring>
#include <vector>

#include "engine/replay/recording_file.h"
#include "fuzz_support.h"

namespace {

void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> wrapped(const uint8_t* payload, size_t size) {
  std::vector<uint8_t> out = {'4', 'C', 'R', 'R'};
  putLe(out, engine::kRecordingFormatVersion, 2);
  putLe(out, static_cast<uint32_t>(size), 4);
  out.insert(out.end(), payload, payload + size);
  putLe(out, engine::crc32({payload, size}), 4);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size > 0 && (data[0] & 1))
    bytes = wrapped(data + 1, size - 1);
  else
    bytes.assign(data, data + size);
  const engine::DecodedRecording first = engine::decodeRecording(bytes);
  fuzz::require(first.recording.has_value() != !first.error.empty(),
                "a recording or a message, never both or neither");
  if (!first.recording) return 0;
  const std::vector<uint8_t> encoded = engine::encodeRecording(*first.recording);
  const engine::DecodedRecording again = engine::decodeRecording(encoded);
  fuzz::require(again.recording.has_value(), "what the encoder writes decodes");
  fuzz::require(engine::encodeRecording(*again.recording) == encoded,
                "a decoded recording encodes to the same bytes again");
  return 0;
}
