/*
 * Turns a level into a short text that can be pasted, and back. Encoding packs the level into
 * bytes, appends a CRC-32 of them and writes the whole as base 32 letters after the prefix and a
 * version letter. Decoding runs the same steps backwards and stops at the first that fails, with a
 * sentence for the player. The packed bytes carry no field names or tags, so payloadOf() and
 * levelOf() must handle the same fields in the same order, and a change to either needs the
 * matching change in the other.
 */
#include "game/editor/share_code.h"

#include <cstdint>
#include <span>
#include <vector>

#include "engine/replay/recording_file.h"

namespace game {

namespace {

// Crockford's base 32: no I, L, O or U.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// The first byte of a piece: its kind in the low 4 bits, then how its numbers are stored.
constexpr uint8_t kKindMask = 0x0f;
constexpr uint8_t kAngleInSteps = 0x10;    // the angle is a multiple of 15: stored as angle / 15
constexpr uint8_t kPlaceOnGrid = 0x20;     // x, z (and points) are multiples of 50 cm: stored / 50
constexpr uint8_t kSizeInDecimetres = 0x40;  // width and depth are multiples of 10 cm: stored / 10
// Part of the format, not editor settings: changing one would make existing codes decode to other
// positions, sizes or angles.
constexpr int32_t kGrid = 50, kSizeUnit = 10, kAngleUnit = 15;

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02. Values below 128 take one byte, which is why smaller units shorten a code.
void putVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Interleaves the signs so that small negative numbers stay short too: 0, -1, 1, -2 become 0, 1,
// 2, 3. Using -(v + 1) avoids overflow at the lowest int64_t.
void putSigned(std::vector<uint8_t>& out, int64_t v) {
  putVarint(out, v < 0 ? (static_cast<uint64_t>(-(v + 1)) << 1) | 1 : static_cast<uint64_t>(v) << 1);
}

void putText(std::vector<uint8_t>& out, const std::string& s) {
  putVarint(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// A reading position over the payload. Each read returns false when the data runs out or a value
// exceeds its bound, and the caller must then stop, as the position may be in the middle of a
// field.
struct Bytes {
  std::span<const uint8_t> data;
  size_t at = 0;
  bool bad = false;

  bool byte(uint8_t& out) {
    if (at >= data.size()) return bad = true, false;
    out = data[at++];
    return true;
  }
  bool varint(uint64_t& out, uint64_t max) {
    out = 0;
    // At most five bytes, 35 bits: enough for the largest bound passed in, 0xffffffff, and it ends
    // a run of bytes that all have the top bit set.
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      out |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return out <= max || (bad = true, false);
    }
    return bad = true, false;
  }
  bool signedValue(int32_t& out) {
    uint64_t z = 0;
    if (!varint(z, 0xffffffffu)) return false;
    // Undoes putSigned(): 5 is odd, so it gives -(5 >> 1) - 1 = -3, while 6 gives 3.
    const int64_t v = (z & 1) ? -static_cast<int64_t>(z >> 1) - 1 : static_cast<int64_t>(z >> 1);
    // Anything this far out breaks the limits; keep the arithmetic below clear of overflow.
    if (v < -1000000 || v > 1000000) return bad = true, false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool text(std::string& out, size_t max) {
    uint64_t n = 0;
    if (!varint(n, max)) return false;
    // Compares with what is left rather than computing at + n, and must come before the copy,
    // which would otherwise read past the end.
    if (data.size() - at < n) return bad = true, false;
    out.assign(reinterpret_cast<const char*>(data.data() + at), n);
    at += n;
    return true;
  }
};

// One flag covers the centre and the points together, so a single point off the grid makes the
// whole piece be stored in centimetres.
bool allMultiples(const Piece& p, int32_t unit) {
  if (p.x % unit || p.z % unit) return false;
  for (const PiecePoint& q : p.points)
    if (q.x % unit || q.z % unit) return false;
  return true;
}

// Expects a level within its limits: sizes, angles and the time limit are cast to unsigned, so
// none may be negative.
std::vector<uint8_t> payloadOf(const CustomLevel& level) {
  std::vector<uint8_t> out;
  putText(out, level.name);
  putText(out, level.theme);
  // Split into tens and a remainder so odd centimetres survive: 1234 is stored as 123 and 4.
  putVarint(out, static_cast<uint64_t>(level.yardWidth / kSizeUnit));
  putVarint(out, static_cast<uint64_t>(level.yardWidth % kSizeUnit));
  putVarint(out, static_cast<uint64_t>(level.yardDepth / kSizeUnit));
  putVarint(out, static_cast<uint64_t>(level.yardDepth % kSizeUnit));
  putVarint(out, static_cast<uint64_t>(level.timeLimit));
  putVarint(out, level.pieces.size());
  for (const Piece& p : level.pieces) {
    const PieceTraits& t = traitsOf(p.kind);
    const bool steps = p.angle % kAngleUnit == 0;
    const bool grid = allMultiples(p, kGrid);
    // Set for sizable kinds alone, because levelOf() refuses the flag on others. With it a width
    // of 250 is stored as 25, in one byte instead of two.
    const bool deci = t.sizable && p.width % kSizeUnit == 0 && p.depth % kSizeUnit == 0;
    // The kind's number goes into the code itself, so PieceKind values must keep their numbers and
    // fit in 4 bits; the top bit stays clear.
    out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(p.kind) | (steps ? kAngleInSteps : 0) |
                                       (grid ? kPlaceOnGrid : 0) | (deci ? kSizeInDecimetres : 0)));
    const int32_t unit = grid ? kGrid : 1;
    // A piece at x = -150, z = 400 turned 45 degrees is on the grid, so it stores -3, 8 and 3, one
    // byte each.
    putSigned(out, p.x / unit);
    putSigned(out, p.z / unit);
    putVarint(out, static_cast<uint64_t>(steps ? p.angle / kAngleUnit : p.angle));
    if (t.sizable) {
      const int32_t s = deci ? kSizeUnit : 1;
      putVarint(out, static_cast<uint64_t>(p.width / s));
      putVarint(out, static_cast<uint64_t>(p.depth / s));
    }
    if (t.maxPoints > 0) {
      putVarint(out, p.points.size());
      for (const PiecePoint& q : p.points) {
        putSigned(out, q.x / unit);
        putSigned(out, q.z / unit);
      }
    }
  }
  return out;
}

// The payload's level, or why it is not one (the checksum has already held).
std::string levelOf(std::span<const uint8_t> payload, CustomLevel& level) {
  Bytes in{payload};
  level.pieces.clear();
  uint64_t v = 0, rest = 0;
  if (!in.text(level.name, kMaxNameBytes) || !in.text(level.theme, kMaxThemeBytes))
    return "its name or setting is malformed";
  // The bound is applied to the count of 10 cm units, so it is looser than the yard's own limit;
  // limitProblem() at the end judges the real size.
  if (!in.varint(v, kMaxYardSize) || !in.varint(rest, kSizeUnit - 1)) return "its yard is malformed";
  level.yardWidth = static_cast<int32_t>(v * kSizeUnit + rest);
  if (!in.varint(v, kMaxYardSize) || !in.varint(rest, kSizeUnit - 1)) return "its yard is malformed";
  level.yardDepth = static_cast<int32_t>(v * kSizeUnit + rest);
  if (!in.varint(v, kMaxTimeLimit)) return "its time limit is malformed";
  level.timeLimit = static_cast<int32_t>(v);
  uint64_t count = 0;
  if (!in.varint(count, kMaxPieces)) return "its piece count is malformed";
  for (uint64_t i = 0; i < count; ++i) {
    const std::string which = "piece " + std::to_string(i + 1) + " is malformed";
    uint8_t head = 0;
    if (!in.byte(head)) return which;
    const uint8_t kind = head & kKindMask;
    // Must come before the cast and traitsOf(), which need a kind that exists.
    if (kind >= kAllPieceKinds.size() || (head & 0x80)) return which;
    const PieceTraits& t = traitsOf(static_cast<PieceKind>(kind));
    Piece p = makePiece(t.kind, 0, 0, 0);
    const int32_t unit = (head & kPlaceOnGrid) ? kGrid : 1;
    if (!in.signedValue(p.x) || !in.signedValue(p.z)) return which;
    // With signedValue() stopping at 1000000, the product is at most 50000000 and fits an int32_t.
    p.x *= unit;
    p.z *= unit;
    const bool steps = head & kAngleInSteps;
    // 23 steps at most, 23 x 15 = 345, or 359 single degrees, so a full turn has no second
    // spelling as 360.
    if (!in.varint(v, steps ? 360 / kAngleUnit - 1 : 359)) return which;
    p.angle = static_cast<int32_t>(steps ? v * kAngleUnit : v);
    if (t.sizable) {
      const int32_t s = (head & kSizeInDecimetres) ? kSizeUnit : 1;
      uint64_t w = 0, d = 0;
      if (!in.varint(w, kMaxYardSize) || !in.varint(d, kMaxYardSize)) return which;
      p.width = static_cast<int32_t>(w) * s;
      p.depth = static_cast<int32_t>(d) * s;
    } else if (head & kSizeInDecimetres) {
      // The flag means nothing for a kind without a size, and the encoder does not set it there.
      return which;
    }
    if (t.maxPoints > 0) {
      uint64_t n = 0;
      if (!in.varint(n, static_cast<uint64_t>(t.maxPoints))) return which;
      // Drops any points makePiece() supplied, so only those in the code remain.
      p.points.clear();
      for (uint64_t k = 0; k < n; ++k) {
        PiecePoint q;
        if (!in.signedValue(q.x) || !in.signedValue(q.z)) return which;
        q.x *= unit;
        q.z *= unit;
        p.points.push_back(q);
      }
    }
    level.pieces.push_back(std::move(p));
  }
  if (in.at != payload.size()) return "it has bytes after its last piece";
  // Stored in the compact form, a number could still break the limits (a name with a
  // control character, a size out of bounds): the same limits as a file.
  if (std::string limit = limitProblem(level); !limit.empty()) return limit;
  return {};
}

// Highest byte first, the order in which decodeShareCode() puts the checksum together again.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Accepts lower case and reads look-alikes as the digits they resemble: 'o' is 0, 'i' and 'l' are
// 1. 'U' has no such reading and gives -1, as does anything else outside the alphabet.
int valueOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  const size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

ShareCodeRead refuse(std::string why) {
  return {std::nullopt, std::move(why)};
}

}  // namespace

std::string encodeShareCode(const CustomLevel& level) {
  std::vector<uint8_t> bytes = payloadOf(level);
  // The checksum is computed before putU32() appends to the same vector, so it covers the payload
  // alone.
  putU32(bytes, engine::crc32(bytes));
  std::string code(kShareCodePrefix);
  // The version is a single letter, so it must stay below 32.
  code += kAlphabet[kShareCodeVersion];
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    // At most 4 bits wait from the previous byte, so 12 are in use at a time; older ones remain
    // higher up in the buffer and are masked off by & 31.
    while (bits >= 5) {
      code += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // Fills the last letter with zero bits on the right. A lone byte 0xFF gives 'Z' (31) and leaves
  // 111, which becomes 11100 = 28, 'W'.
  if (bits > 0) code += kAlphabet[(buffer << (5 - bits)) & 31];
  return code;
}

ShareCodeRead decodeShareCode(std::string_view code) {
  // Measured on the raw text, spaces and dashes included, so an enormous paste is refused before
  // it is copied.
  if (code.size() > kMaxShareCodeChars)
    return refuse("That is far too long to be a level code (" + std::to_string(code.size()) +
                  " characters; a code has at most " + std::to_string(kMaxShareCodeChars) + ").");
  std::string text;
  for (char c : code)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '-') text += c;
  if (text.empty()) return refuse("The code is empty: paste a level code.");
  if (text.size() < 2 || (text[0] != 'F' && text[0] != 'f') || (text[1] != 'C' && text[1] != 'c'))
    return refuse("That is not a level code: a level code starts with FC.");
  // One letter of the alphabet after FC: the version (1 to 31).
  if (text.size() < 3) return refuse("That is not a level code: FC is not followed by its version.");
  const int version = valueOf(text[2]);
  if (version < 0) return refuse("That is not a level code: FC is not followed by its version.");
  // Checked before the remaining letters are read, so a code of another version gets this message
  // and not one about damage.
  if (version != kShareCodeVersion)
    return refuse("This code is for version " + std::to_string(version) +
                  " of level codes; this game reads version " + std::to_string(kShareCodeVersion) +
                  " codes.");
  const size_t at = 3;
  std::vector<uint8_t> bytes;
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const int v = valueOf(text[i]);
    if (v < 0) {
      // A plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
      // and be reported as control characters.
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const std::string shown = c >= 0x21 && c < 0x7f ? "'" + std::string(1, text[i]) + "'"
                                : c >= 0x80              ? std::string("a non-ASCII character")
                                                         : std::string("a control character");
      return refuse("The code holds " + shown + " (character " + std::to_string(i + 1) +
                    "), which no level code has: copy the code again.");
    }
    buffer = (buffer << 5) | static_cast<uint32_t>(v);
    bits += 5;
    // Each letter adds 5 bits, so at most one byte is complete at a time. "ZW" gives 31 and 28,
    // ten bits 1111111100: the byte 0xFF and two zero bits of padding.
    if (bits >= 8) {
      bytes.push_back(static_cast<uint8_t>(buffer >> (bits - 8)));
      bits -= 8;
    }
  }
  // The encoder pads with fewer than 5 zero bits; anything else is a cut or an extra letter.
  const bool paddingOk = bits < 5 && (buffer & ((1u << bits) - 1)) == 0;
  // Four checksum bytes and at least one of payload; the subtractions below rely on this.
  if (bytes.size() < 4 + 1)
    return refuse("The code is cut short: copy the whole code again.");
  const std::span<const uint8_t> payload(bytes.data(), bytes.size() - 4);
  uint32_t stored = 0;
  for (size_t i = bytes.size() - 4; i < bytes.size(); ++i) stored = (stored << 8) | bytes[i];
  // The checksum alone would miss some extra letters: with 2 padding bits left, one more letter
  // makes 7, which completes no byte and leaves the checksum matching, but fails the padding test.
  if (!paddingOk || stored != engine::crc32(payload))
    return refuse("The code is damaged or incomplete (its checksum does not match): copy the "
                  "whole code again.");
  CustomLevel level;
  if (std::string why = levelOf(payload, level); !why.empty())
    return refuse("The code holds no valid level: " + why + ".");
  return {std::move(level), {}};
}

}  // namespace game
