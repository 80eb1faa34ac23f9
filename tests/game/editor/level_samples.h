// Levels for the editor's tests: one with a piece of every kind, and random ones.
#pragma once

#include <random>

#include "game/editor/custom_level.h"

namespace editor_samples {

// A playable level using every kind of piece, with sizes, turns and points off the grid.
inline game::CustomLevel everyKind() {
  game::CustomLevel l;
  l.name = "Every piece: \xC3\xA9t\xC3\xA9";  // UTF-8 is kept as it is
  l.theme = "morning-car-park";
  l.yardWidth = 7010;
  l.yardDepth = 9000;
  l.timeLimit = 75;
  using K = game::PieceKind;
  l.pieces = {game::makePiece(K::Start, 0, -3500, 0), game::makePiece(K::Bay, 1230, 3600, 180)};
  game::Piece kerb = game::makePiece(K::Kerb, -500, 0, 0);
  kerb.depth = 3333;
  game::Piece wall = game::makePiece(K::Wall, 1500, 1000, 37);
  wall.width = 1234;
  l.pieces.push_back(kerb);
  l.pieces.push_back(wall);
  l.pieces.push_back(game::makePiece(K::Barrier, -2000, 2000, 45));
  l.pieces.push_back(game::makePiece(K::SoftBarrier, 2000, -2000, 90));
  l.pieces.push_back(game::makePiece(K::Cone, 301, -1999, 0));
  l.pieces.push_back(game::makePiece(K::Hurdle, 0, 1000, 15));
  l.pieces.push_back(game::makePiece(K::ParkedCar, 2500, 3600, 180));
  l.pieces.push_back(game::makePiece(K::Gate, 0, -1000, 0));
  game::Piece route = game::makePiece(K::Checkpoints, -1500, -2000, 0);
  route.points = {{0, 0}, {-100, 1000}, {7, 2003}};
  l.pieces.push_back(route);
  l.pieces.push_back(game::makePiece(K::Traffic, 2200, 0, 270));
  return l;
}

// A random level within the limits (not necessarily passing the checks): every field drawn
// from its whole range, with a bias to the grid so both of the code's forms are exercised.
inline game::CustomLevel randomLevel(std::mt19937& rng) {
  auto pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  auto coordinate = [&]() { return pick(0, 1) ? pick(-400, 400) * 50 : pick(-40000, 40000); };
  game::CustomLevel l;
  const char* names[] = {"A", "Tight squeeze", "\xE2\x98\x85 star", "0123456789012345678901234567890123456789"};
  l.name = names[pick(0, 3)];
  const char* themes[] = {"", "night", "morning-car-park"};
  l.theme = themes[pick(0, 2)];
  l.yardWidth = pick(game::kMinYardSize, game::kMaxYardSize);
  l.yardDepth = pick(0, 1) ? pick(20, 400) * 100 : pick(game::kMinYardSize, game::kMaxYardSize);
  l.timeLimit = pick(game::kMinTimeLimit, game::kMaxTimeLimit);
  const int n = pick(0, 40);
  for (int i = 0; i < n; ++i) {
    const auto kind = game::kAllPieceKinds[static_cast<size_t>(pick(0, 11))];
    const game::PieceTraits& t = game::traitsOf(kind);
    game::Piece p = game::makePiece(kind, coordinate(), coordinate(), pick(0, 1) ? pick(0, 23) * 15 : pick(0, 359));
    if (t.sizable) {
      p.width = pick(0, 1) ? pick(t.minSize / 10 + 1, t.maxSize / 10) * 10 : pick(t.minSize, t.maxSize);
      p.depth = pick(t.minSize, t.maxSize);
    }
    if (t.maxPoints > 0) {
      p.points.clear();
      const int k = pick(t.minPoints, t.maxPoints);
      for (int j = 0; j < k; ++j) p.points.push_back({coordinate(), coordinate()});
    }
    l.pieces.push_back(std::move(p));
  }
  return l;
}

}  // namespace editor_samples
