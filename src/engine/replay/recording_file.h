// A recording as bytes, for the ghost files in the data folder.
//
// Layout (little-endian): the magic "4CRR", a 16-bit format version, the payload's length
// (32 bits), the payload, and the CRC-32 of the payload. Runs of equal frames and of equal car
// commands are stored once with their count, so a held key costs a few bytes however long it
// is held. The decoder checks everything it reads (lengths against what is left, counts, body
// indexes, finite numbers) and never trusts a count to size an allocation, so any bytes at all
// give either a recording or a message saying where and what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/replay/recording.h"

namespace engine {

constexpr uint16_t kRecordingFormatVersion = 1;

std::vector<uint8_t> encodeRecording(const Recording& recording);

struct DecodedRecording {
  std::optional<Recording> recording;
  std::string error;  // set when `recording` is not: "at byte N: what was expected"
};
DecodedRecording decodeRecording(std::span<const uint8_t> bytes);

// CRC-32 (the common reflected polynomial 0xEDB88320) of `bytes`.
uint32_t crc32(std::span<const uint8_t> bytes);

}  // namespace engine
