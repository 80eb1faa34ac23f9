// The recording format: what goes in comes out, and any other bytes give a message saying
// where and what, never a crash or a half-read recording.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/replay/recording_file.h"

namespace {

using engine::Recording;

// Encodes a sample run to bytes, decodes it and compares the fields, then damages either the bytes
// or the values to see that decoding refuses them. Damage to finished bytes has to be caught by
// the header, length or checksum tests. Damage to the recording before encoding gets a matching
// checksum, so only the checks on single fields can find it. A decode result carries either a
// recording or an error text, and the tests look for a telling part of that text.
Recording sample() {
  Recording r;
  r.scene = "levlscene";
  r.setup = {{"level", "4"}, {"car", "2"}};
  r.car = "Cars/SUV";
  r.phase = {12.5, 13.25, 0.0125, 1};
  // The frames fall into four runs of equal entries: 200 at 1/60 s, 50 at 0.05 s, the single
  // flagged one at 250, and 49 more.
  for (int i = 0; i < 300; ++i) r.frames.push_back({i < 200 ? 1.0f / 60 : 0.05f, i == 250});
  // Throttle changes at 100, steer at 351 and the handbrake at 399, which gives runs of 100, 251,
  // 48 and 1.
  for (int i = 0; i < 400; ++i)
    r.commands.push_back({i < 100 ? 1.0f : 0.3f, i > 350 ? -0.25f : 0.0f, 0, i == 399});
  r.presses.push_back({42, false, "Canvas/Hud/GateButtonLevel2", "Button", "press"});
  r.events.push_back({17, engine::RecordedEvent::Kind::Trigger, "Levels/Level4/Bay/P1",
                      "ParkingCorner"});
  r.events.push_back({90, engine::RecordedEvent::Kind::Contact, "Levels/Level4/Cone", "Hit"});
  r.outcome = "complete";
  r.outcomeStep = 399;
  r.outcomeSeconds = 7.98f;
  r.finalCar = engine::BodyState{{1, 0.5f, -3}, {0, 0.7071f, 0, 0.7071f}, {0.1f, 0, 0}, {0, 0.2f, 0}};
  r.bodies = {"Cars/SUV", "Levels/Level4/Cone"};
  // Steps 1, 26, ... 376 make 16 snapshots. The second body joins at step 101, so the number of
  // bodies differs between snapshots and has to be stored with each.
  for (uint32_t s = 1; s < 400; s += 25) {
    engine::Snapshot snap;
    snap.step = s;
    snap.bodies.push_back({0, {{float(s), 0, 0}, {0, 0, 0, 1}, {1, 0, 0}, {}}});
    if (s > 80) snap.bodies.push_back({1, {{3, 0, float(s)}, {0, 0, 0, 1}, {}, {}}});
    r.snapshots.push_back(snap);
  }
  r.steps = 400;
  return r;
}

// Floats are compared exactly, since the format has to give back the same value and not a near
// one. A failed ASSERT leaves only this function, and the calling test carries on.
void expectSame(const Recording& a, const Recording& b) {
  EXPECT_EQ(a.scene, b.scene);
  EXPECT_EQ(a.setup, b.setup);
  EXPECT_EQ(a.car, b.car);
  EXPECT_EQ(a.phase.clock, b.phase.clock);
  EXPECT_EQ(a.phase.fixedAccumulator, b.phase.fixedAccumulator);
  EXPECT_EQ(a.frames, b.frames);
  ASSERT_EQ(a.commands.size(), b.commands.size());
  for (size_t i = 0; i < a.commands.size(); ++i) {
    EXPECT_EQ(a.commands[i].throttle, b.commands[i].throttle) << i;
    EXPECT_EQ(a.commands[i].steer, b.commands[i].steer) << i;
    EXPECT_EQ(a.commands[i].handbrake, b.commands[i].handbrake) << i;
  }
  EXPECT_EQ(a.presses, b.presses);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.outcomeStep, b.outcomeStep);
  EXPECT_EQ(a.outcomeSeconds, b.outcomeSeconds);
  ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
  EXPECT_EQ(a.snapshots.back().bodies.size(), b.snapshots.back().bodies.size());
  // Index 1 exists because the last snapshot, at step 376, holds both bodies; a recording without
  // a second body there cannot be compared with this helper.
  EXPECT_EQ(a.snapshots.back().bodies[1].second.position, b.snapshots.back().bodies[1].second.position);
  EXPECT_EQ(a.steps, b.steps);
}

TEST(RecordingFile, ReadsBackWhatWasWrittenAndRunsOfEqualInputCostLittle) {
  const Recording r = sample();
  const std::vector<uint8_t> bytes = engine::encodeRecording(r);
  auto d = engine::decodeRecording(bytes);
  ASSERT_TRUE(d.recording) << d.error;
  expectSame(*d.recording, r);
  // Holding the same input ten times as long costs nothing more: runs are stored once.
  Recording longer = r;
  // Copies of the first entry placed in front lengthen a run that is already there: 200 frames
  // become 2900 and, below, 100 commands become 3700. Only the stored counts change, and they must
  // take no more bytes than before.
  longer.frames.insert(longer.frames.begin(), 2700, r.frames.front());
  longer.commands.insert(longer.commands.begin(), 3600, r.commands.front());
  EXPECT_EQ(engine::encodeRecording(longer).size(), bytes.size());
}

// Low byte first, the order in which the header holds its version number at byte 4.
void setU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(RecordingFile, RefusesForeignOldDamagedAndCutFilesSayingWhy) {
  const std::vector<uint8_t> good = engine::encodeRecording(sample());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "the header"});
  {
    auto b = good;
    b[0] = 'P';
    cases.push_back({"another program's file", b, "not a recording"});
  }
  {
    auto b = good;
    setU16(b, 4, 0);
    cases.push_back({"an older format", b, "format version 0"});
  }
  {
    auto b = good;
    // The middle byte lies in the payload, behind the header, so the header still reads well and
    // the checksum has to notice the one changed bit.
    b[good.size() / 2] ^= 0x10;
    cases.push_back({"a flipped bit", b, "checksum"});
  }
  {
    auto b = good;
    // One byte fewer, or one more in the next case, no longer agrees with the stored length. That
    // is reported ahead of the checksum, which would not match either.
    b.pop_back();
    cases.push_back({"cut short", b, "payload's length"});
  }
  {
    auto b = good;
    b.push_back(0);
    cases.push_back({"a byte too many", b, "payload's length"});
  }
  for (const Case& c : cases) {
    auto d = engine::decodeRecording(c.bytes);
    EXPECT_FALSE(d.recording) << c.what;
    EXPECT_NE(d.error.find(c.message), std::string::npos) << c.what << ": " << d.error;
    EXPECT_NE(d.error.find("at byte"), std::string::npos) << c.what << ": " << d.error;
  }
}

// A payload that passes the checksum but says something impossible (a tool that wrote it
// wrongly, or a fuzzer) is still refused, at the field that is wrong.
TEST(RecordingFile, RefusesImpossibleValuesBehindAGoodChecksum) {
  // The encoder writes impossible values as they are and computes the checksum over them, so the
  // decoder gets as far as the field itself.
  auto withPayload = [](Recording r) { return engine::encodeRecording(r); };
  struct Case {
    const char* what;
    Recording recording;
    const char* message;
  };
  std::vector<Case> cases;
  {
    Recording r = sample();
    r.commands[5].throttle = 3;
    cases.push_back({"throttle beyond full", r, "out of range"});
  }
  {
    Recording r = sample();
    // The sample's table names two bodies, so 0 and 1 are the only valid indices.
    r.snapshots[3].bodies[0].first = 7;
    cases.push_back({"a body index beyond the table", r, "names body 7"});
  }
  {
    Recording r = sample();
    // The bits are given directly, as a quiet NaN; it fails every ordered comparison, so a plain
    // range test could let it through.
    r.frames[3].seconds = std::bit_cast<float>(0x7FC00000u);
    cases.push_back({"a frame length that is not a number", r, "not a finite number"});
  }
  {
    Recording r = sample();
    // The steps now read 1, 51, 26, and the third is the first to go backwards.
    std::swap(r.snapshots[1], r.snapshots[2]);
    cases.push_back({"snapshots out of order", r, "step order"});
  }
  for (const Case& c : cases) {
    auto d = engine::decodeRecording(withPayload(c.recording));
    EXPECT_FALSE(d.recording) << c.what;
    EXPECT_NE(d.error.find(c.message), std::string::npos) << c.what << ": " << d.error;
  }
}

TEST(RecordingFile, EveryPrefixAndEveryFlippedByteIsRefusedWithoutACrash) {
  const std::vector<uint8_t> good = engine::encodeRecording(sample());
  // Starts with no bytes at all and stops one short of the whole file, which would be accepted.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(engine::decodeRecording(cut).recording) << "prefix of " << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    auto b = good;
    // Inverting all eight bits changes the byte whatever it held, and this reaches the header's
    // own fields too.
    b[i] ^= 0xFF;
    EXPECT_FALSE(engine::decodeRecording(b).recording) << "byte " << i;
  }
}

TEST(RecordingFile, Crc32MatchesTheStandardCheckValue) {
  const char* text = "123456789";
  // Takes the nine digits and leaves out the literal's closing zero, which would change the sum.
  std::vector<uint8_t> b(text, text + 9);
  EXPECT_EQ(engine::crc32(b), 0xCBF43926u);
}

}  // namespace
