/*
 * Turns a Recording into a self-checking byte block and back. Encoding writes the payload through
 * a Writer, then wraps it in a header with a mark, version and length, and a trailing checksum.
 * Decoding checks that wrapping first and then reads the payload through a Reader, which throws at
 * the first value that breaks a rule; decodeRecording turns the throw into an error text.
 * writePayload and readPayload must list the same fields in the same order, since the format
 * carries no field names.
 */
#include "engine/replay/recording_file.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::array<uint8_t, 4> kMagic = {'4', 'C', 'R', 'R'};
// Mark, version and payload length: 10 bytes. With the 4-byte checksum behind the payload, the
// smallest file that can pass the length test has 14.
constexpr size_t kHeaderSize = 4 + 2 + 4;
constexpr size_t kTrailerSize = 4;
// No attempt comes near these; they only stop a damaged count from running away.
constexpr uint64_t kMaxFrames = 10'000'000;
constexpr uint64_t kMaxSteps = 10'000'000;

// The bits of a number as another type of the same size (std::bit_cast, which the browser
// build's standard library lacks).
template <typename To, typename From>
To bitsAs(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Appends values lowest byte first by shifting, so the files are the same whatever the machine's
// byte order: u16(0x0102) gives 02 01. Floating-point numbers go out as their exact bits and come
// back unchanged.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    for (int i = 0; i < 2; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { u32(bitsAs<uint32_t>(v)); }
  void f64(double v) { u64(bitsAs<uint64_t>(v)); }
  void str(const std::string& s) {
    // The length prefix has 16 bits, so a longer string is cut to 65535 bytes; prefix and content
    // then still agree and the reader stays in step.
    const size_t n = std::min<size_t>(s.size(), 0xFFFF);
    u16(static_cast<uint16_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void vec(Vec3 v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void state(const BodyState& s) {
    vec(s.position);
    f32(s.rotation.x);
    f32(s.rotation.y);
    f32(s.rotation.z);
    f32(s.rotation.w);
    vec(s.velocity);
    vec(s.angularVelocity);
  }
};

// Carries a message from Reader::fail up to decodeRecording, which catches it, so the read
// functions need no error returns.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads what Writer wrote, moving at_ forward. Each read calls need() before it touches the bytes,
// so a short file ends in an error rather than a read past the end. base_ is where the span begins
// in the whole file, so the positions in messages are file offsets.
class Reader {
 public:
  Reader(std::span<const uint8_t> b, size_t base) : bytes_(b), base_(base) {}
  size_t left() const { return bytes_.size() - at_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw DecodeError("at byte " + std::to_string(base_ + at_) + ": " + what);
  }
  void need(size_t n, const char* what) const {
    if (left() < n) fail(std::string("the file ends inside ") + what);
  }
  uint8_t u8(const char* what) {
    need(1, what);
    return bytes_[at_++];
  }
  uint16_t u16(const char* what) {
    need(2, what);
    uint16_t v = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  uint32_t u32(const char* what) {
    need(4, what);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  uint64_t u64(const char* what) {
    need(8, what);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 8;
    return v;
  }
  bool flag(const char* what) {
    uint8_t v = u8(what);
    if (v > 1) fail(std::string(what) + " must be 0 or 1, got " + std::to_string(v));
    return v == 1;
  }
  float f32(const char* what) {
    float v = bitsAs<float>(u32(what));
    // NaN compares false with everything, so it would slip through range tests such as "below 0 or
    // above 1" in readPayload; it is stopped here, for every float.
    if (!std::isfinite(v)) fail(std::string(what) + " is not a finite number");
    return v;
  }
  double f64(const char* what) {
    double v = bitsAs<double>(u64(what));
    if (!std::isfinite(v)) fail(std::string(what) + " is not a finite number");
    return v;
  }
  std::string str(const char* what) {
    uint16_t n = u16(what);
    need(n, what);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return s;
  }
  // A count of items of at least `itemSize` bytes each: no more than what is left can hold.
  uint32_t count(const char* what, size_t itemSize) {
    uint32_t n = u32(what);
    // Checked before anything loops on the count. Dividing avoids the overflow that n * itemSize
    // could have: with 100 bytes left and 9-byte items, 11 passes and 12 fails.
    if (itemSize > 0 && n > left() / itemSize)
      fail(std::string(what) + " " + std::to_string(n) + " is more than the rest of the file holds");
    return n;
  }
  Vec3 vec(const char* what) {
    Vec3 v;
    v.x = f32(what);
    v.y = f32(what);
    v.z = f32(what);
    return v;
  }
  BodyState state() {
    BodyState s;
    s.position = vec("a body's position");
    s.rotation.x = f32("a body's rotation");
    s.rotation.y = f32("a body's rotation");
    s.rotation.z = f32("a body's rotation");
    s.rotation.w = f32("a body's rotation");
    s.velocity = vec("a body's velocity");
    s.angularVelocity = vec("a body's spin");
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t base_;
  size_t at_ = 0;
};

// Thirteen floats: position 3, rotation 4, velocity 3 and spin 3, so 52 bytes. It must follow
// Writer::state and Reader::state.
constexpr size_t kStateSize = 13 * 4;

// One entry for each byte value: the result of eight single-bit steps of the reflected CRC-32
// polynomial, so crc32 can take a whole byte at a time.
std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Writes the fields in the order readPayload expects. A change to the order, a width or a run's
// layout makes existing files unreadable, so it needs a new kRecordingFormatVersion and the same
// change in readPayload, including its minimum item sizes.
void writePayload(Writer& w, const Recording& r) {
  w.str(r.scene);
  // The count is capped at the same 65535 as the loop below, so the number written always matches
  // the entries that follow.
  w.u16(static_cast<uint16_t>(std::min<size_t>(r.setup.size(), 0xFFFF)));
  for (size_t i = 0; i < r.setup.size() && i < 0xFFFF; ++i) {
    w.str(r.setup[i].first);
    w.str(r.setup[i].second);
  }
  w.str(r.car);
  w.f64(r.phase.clock);
  w.f64(r.phase.unscaledClock);
  w.f64(r.phase.fixedAccumulator);
  w.f32(r.phase.timeScale);

  // Frames and commands as runs of equal values.
  std::vector<std::pair<uint32_t, RecordedFrame>> frameRuns;
  // Only neighbours are merged, which keeps the order: frames A A B A become runs of 2, 1 and 1. A
  // run takes 9 bytes however many frames it covers.
  for (const RecordedFrame& f : r.frames) {
    if (!frameRuns.empty() && frameRuns.back().second == f)
      ++frameRuns.back().first;
    else
      frameRuns.push_back({1, f});
  }
  w.u32(static_cast<uint32_t>(frameRuns.size()));
  for (const auto& [n, f] : frameRuns) {
    w.u32(n);
    w.f32(f.seconds);
    w.u8(f.rewinding ? 1 : 0);
  }
  auto same = [](const DriveCommand& a, const DriveCommand& b) {
    return a.throttle == b.throttle && a.steer == b.steer && a.brake == b.brake &&
           a.handbrake == b.handbrake;
  };
  std::vector<std::pair<uint32_t, DriveCommand>> commandRuns;
  for (const DriveCommand& c : r.commands) {
    if (!commandRuns.empty() && same(commandRuns.back().second, c))
      ++commandRuns.back().first;
    else
      commandRuns.push_back({1, c});
  }
  w.u32(static_cast<uint32_t>(commandRuns.size()));
  for (const auto& [n, c] : commandRuns) {
    w.u32(n);
    w.f32(c.throttle);
    w.f32(c.steer);
    w.f32(c.brake);
    w.u8(c.handbrake ? 1 : 0);
  }

  w.u32(static_cast<uint32_t>(r.presses.size()));
  for (const RecordedPress& p : r.presses) {
    w.u32(p.frame);
    w.u8(p.inFrame ? 1 : 0);
    w.str(p.target);
    w.str(p.className);
    w.str(p.operation);
  }
  w.u32(static_cast<uint32_t>(r.events.size()));
  for (const RecordedEvent& e : r.events) {
    w.u32(e.step);
    w.u8(static_cast<uint8_t>(e.kind));
    w.str(e.object);
    w.str(e.tag);
  }
  w.str(r.outcome);
  w.u32(r.outcomeStep);
  w.f32(r.outcomeSeconds);
  // The flag tells the reader whether the 52 bytes of a state come next.
  w.u8(r.finalCar ? 1 : 0);
  if (r.finalCar) w.state(*r.finalCar);

  w.u32(static_cast<uint32_t>(r.bodies.size()));
  for (const std::string& b : r.bodies) w.str(b);
  w.u32(static_cast<uint32_t>(r.snapshots.size()));
  for (const Snapshot& s : r.snapshots) {
    w.u32(s.step);
    w.u32(static_cast<uint32_t>(s.bodies.size()));
    for (const auto& [index, state] : s.bodies) {
      w.u32(index);
      w.state(state);
    }
  }
  w.u32(r.steps);
}

// Mirrors writePayload and checks each value as it arrives, so a returned Recording has passed all
// of these tests. The sizes given to count() are the smallest an item can take, with its strings
// empty (2 bytes each, for the length).
Recording readPayload(Reader& in) {
  Recording r;
  r.scene = in.str("the scene's name");
  const uint16_t setups = in.u16("the number of setup entries");
  for (uint16_t i = 0; i < setups; ++i) {
    // Read into named variables because the order in which a call's arguments are evaluated is not
    // fixed, and the key comes first in the file.
    std::string k = in.str("a setup key");
    std::string v = in.str("a setup value");
    r.setup.emplace_back(std::move(k), std::move(v));
  }
  r.car = in.str("the car's path");
  r.phase.clock = in.f64("the clock");
  r.phase.unscaledClock = in.f64("the unscaled clock");
  r.phase.fixedAccumulator = in.f64("the step phase");
  if (r.phase.fixedAccumulator < 0 || r.phase.fixedAccumulator > GameTime::kFixedStep)
    in.fail("the step phase must be within 0.." + std::to_string(GameTime::kFixedStep) + " s");
  r.phase.timeScale = in.f32("the time scale");
  if (r.phase.timeScale < 0) in.fail("the time scale must not be negative");

  // A run is its length (4), the frame's seconds (4) and the rewind flag (1).
  const uint32_t frameRuns = in.count("the number of frame runs", 9);
  uint64_t frames = 0;
  for (uint32_t i = 0; i < frameRuns; ++i) {
    const uint32_t n = in.u32("a frame run's length");
    RecordedFrame f;
    f.seconds = in.f32("a frame's length");
    if (f.seconds < 0 || f.seconds > 1) in.fail("a frame's length must be within 0..1 s");
    f.rewinding = in.flag("a frame's rewind flag");
    frames += n;
    // The count() test bounds the runs, not the frames they expand to: 9 bytes can claim four
    // billion. The 64-bit total cannot wrap here and is tested before the insert, so runs of 6 and
    // 5 million frames stop at the second.
    if (n == 0 || frames > kMaxFrames) in.fail("a frame run's length is 0 or too long");
    r.frames.insert(r.frames.end(), n, f);
  }
  // A run's length, three floats and the handbrake flag: 4 + 12 + 1.
  const uint32_t commandRuns = in.count("the number of command runs", 17);
  uint64_t commands = 0;
  for (uint32_t i = 0; i < commandRuns; ++i) {
    const uint32_t n = in.u32("a command run's length");
    DriveCommand c;
    c.throttle = in.f32("a throttle");
    c.steer = in.f32("a steering");
    c.brake = in.f32("a brake");
    if (std::fabs(c.throttle) > 1 || std::fabs(c.steer) > 1 || c.brake < 0 || c.brake > 1)
      in.fail("a car command out of range (throttle and steering -1..1, brake 0..1)");
    c.handbrake = in.flag("a handbrake");
    commands += n;
    if (n == 0 || commands > kMaxSteps) in.fail("a command run's length is 0 or too long");
    r.commands.insert(r.commands.end(), n, c);
  }
  // Frame number 4, timing flag 1 and three strings of at least 2 bytes.
  const uint32_t presses = in.count("the number of presses", 11);
  for (uint32_t i = 0; i < presses; ++i) {
    RecordedPress p;
    p.frame = in.u32("a press's frame");
    p.inFrame = in.flag("a press's timing");
    p.target = in.str("a press's target");
    p.className = in.str("a press's class");
    p.operation = in.str("a press's operation");
    r.presses.push_back(std::move(p));
  }
  const uint32_t events = in.count("the number of events", 9);
  for (uint32_t i = 0; i < events; ++i) {
    RecordedEvent e;
    e.step = in.u32("an event's step");
    const uint8_t kind = in.u8("an event's kind");
    // Tested before the cast, so that no Kind outside the two enumerators gets into a recording. A
    // new kind has to raise this limit.
    if (kind > 1) in.fail("an event's kind must be 0 (trigger) or 1 (contact), got " +
                          std::to_string(kind));
    e.kind = static_cast<RecordedEvent::Kind>(kind);
    e.object = in.str("an event's object");
    e.tag = in.str("an event's tag");
    r.events.push_back(std::move(e));
  }
  r.outcome = in.str("the outcome");
  r.outcomeStep = in.u32("the outcome's step");
  r.outcomeSeconds = in.f32("the outcome's time");
  if (in.flag("whether the car's final state follows")) r.finalCar = in.state();

  const uint32_t bodies = in.count("the number of bodies", 2);
  for (uint32_t i = 0; i < bodies; ++i) r.bodies.push_back(in.str("a body's path"));
  const uint32_t snapshots = in.count("the number of snapshots", 8);
  uint32_t lastStep = 0;
  for (uint32_t i = 0; i < snapshots; ++i) {
    Snapshot s;
    s.step = in.u32("a snapshot's step");
    // sampleBody stops at the first snapshot past the time it wants, and duration() takes the last
    // one's step, so both need rising steps. The first snapshot is exempt, as it may be at step 0.
    if (i > 0 && s.step <= lastStep) in.fail("snapshots must be in step order");
    lastStep = s.step;
    const uint32_t n = in.count("a snapshot's number of bodies", 4 + kStateSize);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t index = in.u32("a snapshot's body");
      // The paths are read before the snapshots so that each index can be checked against them
      // here.
      if (index >= r.bodies.size())
        in.fail("a snapshot names body " + std::to_string(index) + " of " +
                std::to_string(r.bodies.size()));
      s.bodies.emplace_back(index, in.state());
    }
    r.snapshots.push_back(std::move(s));
  }
  r.steps = in.u32("the number of steps");
  // Bytes left over under a matching checksum mean that the data was written in another layout
  // than the one read here.
  if (in.left() != 0) in.fail(std::to_string(in.left()) + " byte(s) after the recording's end");
  return r;
}

}  // namespace

// The standard CRC-32, with the register inverted at the start and the end: the text "123456789"
// gives 0xCBF43926, and no bytes give 0. The table is built on the first call and shared
// afterwards.
uint32_t crc32(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = makeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The payload is built on its own first, because its length goes in front of it and its checksum
// behind. The checksum covers the payload and not the header, whose fields decodeRecording tests
// one by one.
std::vector<uint8_t> encodeRecording(const Recording& recording) {
  Writer payload;
  writePayload(payload, recording);
  Writer out;
  out.bytes.insert(out.bytes.end(), kMagic.begin(), kMagic.end());
  out.u16(kRecordingFormatVersion);
  out.u32(static_cast<uint32_t>(payload.bytes.size()));
  out.bytes.insert(out.bytes.end(), payload.bytes.begin(), payload.bytes.end());
  out.u32(crc32(payload.bytes));
  return out.bytes;
}

// Gives either a recording or an error text. The version is tested before the length and checksum,
// so a file of another version is reported as that and not as damaged.
DecodedRecording decodeRecording(std::span<const uint8_t> bytes) {
  DecodedRecording result;
  try {
    Reader head(bytes, 0);
    head.need(kHeaderSize, "the header");
    for (uint8_t m : kMagic)
      if (head.u8("the header") != m) head.fail("not a recording (its first bytes are not 4CRR)");
    const uint16_t version = head.u16("the format version");
    if (version != kRecordingFormatVersion)
      head.fail("format version " + std::to_string(version) + ", this game reads version " +
                std::to_string(kRecordingFormatVersion));
    const uint32_t length = head.u32("the payload's length");
    // The sizes are unsigned, so a file shorter than 14 bytes would wrap to a huge number here. It
    // counts as 0 instead, and the test below still refuses it when the stored length is also 0.
    const size_t have = bytes.size() < kHeaderSize + kTrailerSize
                            ? 0
                            : bytes.size() - kHeaderSize - kTrailerSize;
    if (bytes.size() < kHeaderSize + kTrailerSize || length != have)
      head.fail("the payload's length says " + std::to_string(length) + " byte(s), the file has " +
                std::to_string(have));
    std::span<const uint8_t> payload = bytes.subspan(kHeaderSize, length);
    Reader tail(bytes.subspan(kHeaderSize + length), kHeaderSize + length);
    const uint32_t stored = tail.u32("the checksum");
    // Compared before the payload is parsed, so accidental damage is reported as such and not as
    // some odd field value.
    if (stored != crc32(payload)) tail.fail("the checksum does not match: the file is damaged");
    Reader in(payload, kHeaderSize);
    result.recording = readPayload(in);
  } catch (const DecodeError& e) {
    result.recording.reset();
    result.error = e.what();
  }
  return result;
}

}  // namespace engine
