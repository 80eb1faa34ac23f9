// Share codes: a level as a short line of text to paste into a chat, and back.
//
//   FC, the version as one letter of the alphabet below (1 now), then the payload in Crockford base 32 (digits and capital letters without
//   I, L, O and U), so a code survives chat apps, URLs, e-mail and reading aloud: no
//   punctuation a chat could turn into formatting, nothing a URL must escape.
//
// The payload is the level in a compact binary form (docs/level-format.md), ending in the
// CRC-32 of what comes before it. A typical level of 20 pieces takes about 250 characters.
// Decoding ignores spaces, line breaks and hyphens (a chat may wrap a long line), reads
// letters in either case and o/i/l as 0/1/1, as Crockford's alphabet allows.
//
// decodeShareCode never trusts its input: a truncated, altered, foreign, newer or oversized
// code, or one whose level breaks the limits of custom_level.h, is refused with a message for
// the player and yields no level. It is a pure function (fuzzed by fuzz/share_code_fuzz.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/editor/custom_level.h"

namespace game {

inline constexpr std::string_view kShareCodePrefix = "FC";
inline constexpr int kShareCodeVersion = 1;  // 1 to 31: one letter of the code
// Longer text is refused before it is decoded: far beyond any level within the limits.
inline constexpr size_t kMaxShareCodeChars = 16384;

// The code for `level` (a level within the limits of custom_level.h; the checks of checkLevel
// are the caller's to make). Deterministic: the same level gives the same code.
std::string encodeShareCode(const CustomLevel& level);

struct ShareCodeRead {
  std::optional<CustomLevel> level;  // set on success
  std::string error;                 // else what is wrong, for the player
};
ShareCodeRead decodeShareCode(std::string_view code);

}  // namespace game
