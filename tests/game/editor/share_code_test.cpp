// Share codes: short, made of safe characters, read back exactly, and every bad code refused
// with a message.
#include <gtest/gtest.h>

#include <random>

#include "game/editor/share_code.h"
#include "level_samples.h"

namespace {

using game::CustomLevel;
using game::PieceKind;

// A typical level: 20 pieces on the grid, a few walls and kerbs sized, a name.
CustomLevel typicalLevel() {
  // A new level already holds two pieces, its start and its bay. The loops and single pieces below
  // add 6 + 4 + 4 + 4 = 18, which makes the 20 checked at the end.
  CustomLevel l = game::newCustomLevel();
  l.name = "Friday afternoon squeeze";
  // Positions are in hundredths of a metre: the cones stand at x = -1000, -600 and so on up to
  // 1000, all on the 50-unit grid.
  for (int i = 0; i < 6; ++i) l.pieces.push_back(game::makePiece(PieceKind::Cone, -1000 + i * 400, 0, 0));
  for (int i = 0; i < 4; ++i) {
    game::Piece w = game::makePiece(PieceKind::Wall, -2500 + i * 1500, 2000, i % 2 ? 90 : 0);
    // Widths of 800, 950, 1100 and 1250 make the code carry sizes as well as positions.
    w.width = 800 + i * 150;
    l.pieces.push_back(w);
  }
  for (int i = 0; i < 4; ++i) l.pieces.push_back(game::makePiece(PieceKind::ParkedCar, -1200 + i * 250, 3200, 180));
  l.pieces.push_back(game::makePiece(PieceKind::Kerb, -1500, -1000, 0));
  l.pieces.push_back(game::makePiece(PieceKind::Barrier, 1500, -1000, 45));
  l.pieces.push_back(game::makePiece(PieceKind::Hurdle, 0, 1000, 0));
  l.pieces.push_back(game::makePiece(PieceKind::Gate, 0, -2000, 0));
  // ASSERT_EQ cannot be used here: it returns without a value, and this function has to return a
  // level.
  EXPECT_EQ(l.pieces.size(), 20u);
  return l;
}

TEST(ShareCode, ATypicalLevelFitsInAChatMessageInSafeCharacters) {
  const std::string code = game::encodeShareCode(typicalLevel());
  EXPECT_LT(code.size(), 400u) << code;
  EXPECT_EQ(code.rfind("FC1", 0), 0u);
  // The first three characters are the prefix checked above. The rest may use only these 32, which
  // leave out I, L, O and U.
  for (char c : code.substr(3))
    EXPECT_NE(std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(c), std::string_view::npos) << c;
  game::ShareCodeRead r = game::decodeShareCode(code);
  ASSERT_TRUE(r.level) << r.error;
  // typicalLevel() uses nothing random, so a second call builds an equal level to compare with.
  EXPECT_EQ(*r.level, typicalLevel());
}

TEST(ShareCode, WhatAChatDoesToACodeDoesNotMatter) {
  const CustomLevel level = editor_samples::everyKind();
  const std::string code = game::encodeShareCode(level);
  std::string mangled;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    // The changes apply in this order to each character. The prefix is not spared: F at index 0
    // becomes f, C at index 1 stays, and 1 at index 2 becomes l, so the code starts with "fCl".
    if (c >= 'A' && c <= 'Z' && i % 3 == 0) c = static_cast<char>(c - 'A' + 'a');
    if (c == '0' && i % 2) c = 'O';
    if (c == '1') c = 'l';
    mangled += c;
    // A break follows every 40 characters of the code, by turns a dash after the 40th and a line
    // end after the 80th.
    if (i % 40 == 39) mangled += i % 80 == 79 ? "\r\n" : " - ";
  }
  game::ShareCodeRead r = game::decodeShareCode("  " + mangled + "\n");
  ASSERT_TRUE(r.level) << r.error;
  EXPECT_EQ(*r.level, level);
}

TEST(ShareCode, ABadCodeIsRefusedWithAMessage) {
  const std::string good = game::encodeShareCode(typicalLevel());
  std::string altered = good;
  // An A is replaced by B and anything else by A, so the middle character is sure to change.
  altered[good.size() / 2] = altered[good.size() / 2] == 'A' ? 'B' : 'A';
  std::string swapped = good;
  std::swap(swapped[10], swapped[11]);
  // Swapping two equal characters changes nothing, so another pair is tried in that case.
  if (swapped == good) std::swap(swapped[12], swapped[14]);
  CustomLevel tooShortTime = typicalLevel();
  tooShortTime.timeLimit = 3;  // the encoder takes it; the decoder holds the limits
  const struct {
    const char* why;
    std::string code;
    // Only the start of the error has to match. Positions in it count from 1: a letter put in
    // after 20 others is reported as character 21.
    const char* message;
  } cases[] = {
      {"empty", "", "The code is empty"},
      {"only spaces", "  \n ", "The code is empty"},
      {"garbage", "hello there", "That is not a level code: a level code starts with FC."},
      {"a web address", "https://example.org/?level=FC1ABC", "That is not a level code"},
      {"no version", "FC", "That is not a level code: FC is not followed by its version."},
      {"no version letter", "FC!AB", "That is not a level code: FC is not followed by its version."},
      {"another version", "FC2" + good.substr(3), "This code is for version 2 of level codes; this game reads version 1 codes."},
      {"the newest version there can be", "FCZ" + good.substr(3), "This code is for version 31"},
      {"truncated", good.substr(0, good.size() - 7), "The code is damaged or incomplete"},
      {"cut to almost nothing", good.substr(0, 6), "The code is cut short"},
      {"one letter more", good + "7", "The code is damaged or incomplete"},
      {"one letter changed", altered, "The code is damaged or incomplete"},
      {"two letters swapped", swapped, "The code is damaged or incomplete"},
      {"a letter no code has", good.substr(0, 20) + "U" + good.substr(21), "The code holds 'U' (character 21)"},
      {"punctuation", good.substr(0, 9) + "!" + good.substr(9), "The code holds '!' (character 10)"},
      {"not ASCII", good.substr(0, 5) + "\xC3\xA9" + good.substr(5), "The code holds a non-ASCII character"},
      {"huge", "FC1" + std::string(game::kMaxShareCodeChars, 'A'), "That is far too long to be a level code"},
      {"well formed but beyond the limits", game::encodeShareCode(tooShortTime),
       "The code holds no valid level: timeLimit: 3 s is outside 10 .. 900 s."},
  };
  for (const auto& c : cases) {
    game::ShareCodeRead r = game::decodeShareCode(c.code);
    EXPECT_FALSE(r.level) << c.why;
    EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.why << ": " << r.error;
  }
}

// Any level within the limits, written to its file, read, encoded and decoded, is the same
// level; and so is its code decoded directly.
TEST(ShareCode, EveryLevelSurvivesFileAndCode) {
  // The fixed seed repeats the same sequence on every run with the same standard library, so the
  // index printed by a failure leads back to its level.
  std::mt19937 rng(20261225);
  for (int i = 0; i < 400; ++i) {
    const CustomLevel level = editor_samples::randomLevel(rng);
    // Checked first, so that a generator straying outside the limits is not mistaken for a fault
    // in the file or code format.
    ASSERT_EQ(game::limitProblem(level), "") << i;
    game::LevelRead file = game::parseLevelFile(game::levelFileText(level), "generated.json");
    ASSERT_TRUE(file.level) << i << ": " << file.error;
    ASSERT_EQ(*file.level, level) << i;
    // The code is made from the level read back from the file, so each round passes through both
    // formats in a row.
    const std::string code = game::encodeShareCode(*file.level);
    game::ShareCodeRead back = game::decodeShareCode(code);
    ASSERT_TRUE(back.level) << i << ": " << back.error << "\n" << code;
    ASSERT_EQ(*back.level, level) << i;
    // Equal levels must also give equal codes. Comparing the levels alone would not notice two
    // different codes for the same level.
    ASSERT_EQ(game::encodeShareCode(*back.level), code) << i;
  }
}

}  // namespace
