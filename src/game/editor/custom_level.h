// A level the player made: the data, its file and the checks it must pass before it is saved,
// shared or played.
//
// Lengths are whole centimetres and angles whole degrees everywhere in this model, so a level
// read from a file or a share code is exactly the level that was written (no drifting floats).
// The yard is a rectangle centred on the origin: x runs from -width/2 to +width/2 (east is
// +x), z from -depth/2 to +depth/2 (+z is "up" on the editor's map). A piece's `angle` turns it
// about the vertical axis in the same sense as a scene object's Y rotation; at 0 a piece faces
// +z (the start's car drives towards +z, the bay's entrance is on its -z side).
//
// The file (docs/level-format.md has the full description):
//   { "format": "fourcorners-level", "version": 1, "name": "...", "theme": "...",
//     "yard": {"width": 60, "depth": 80}, "timeLimit": 60,
//     "pieces": [ {"piece": "start", "x": 0, "z": -30, "angle": 0},
//                 {"piece": "wall", "x": 5, "z": 0, "angle": 90, "width": 10, "depth": 0.4},
//                 {"piece": "checkpoints", "x": 0, "z": 0, "angle": 0,
//                  "points": [[0, 10], [8, 20]]}, ... ] }
// in metres and degrees, rounded to centimetres and whole degrees when read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Every piece a level can hold, in the order of the palette. The numbering is part of the
// share code: add new kinds at the end only.
enum class PieceKind : uint8_t {
  Start,        // where the car starts, facing its angle; exactly one per level
  Bay,          // the parking bay with its four corner triggers; exactly one per level
  Kerb,         // a low kerb strip (wheels ride over it); sizable
  Wall,         // a concrete wall, touching it costs nothing; sizable
  Barrier,      // touching it fails the level; sizable
  SoftBarrier,  // a hay bale: solid, harmless; sizable
  Cone,         // a traffic cone: hits count, three fail the level
  Hurdle,       // a low block that stops the car; sizable
  ParkedCar,    // a parked car: bumping it counts as a hit
  Gate,         // a closed 6 m gate with its open button, approached from its -z side
  Checkpoints,  // a route of checkpoints driven in order; `points` holds the route
  Traffic,      // a traffic car driving a closed loop; `points` holds the loop
};

inline constexpr std::array<PieceKind, 12> kAllPieceKinds = {
    PieceKind::Start,       PieceKind::Bay,  PieceKind::Kerb,      PieceKind::Wall,
    PieceKind::Barrier,     PieceKind::SoftBarrier, PieceKind::Cone, PieceKind::Hurdle,
    PieceKind::ParkedCar,   PieceKind::Gate, PieceKind::Checkpoints, PieceKind::Traffic};

// What a kind is, fixed in code: sizes in centimetres.
struct PieceTraits {
  PieceKind kind;
  std::string_view name;    // "start", "bay", "kerb", ... the name in files, codes and scripts
  std::string_view prefab;  // the prefab it is built from (data/prefabs/NAME.json); empty: start
  bool sizable;             // width and depth can be set (else they are the fixed size below)
  int32_t width, depth;     // the default (sizable) or fixed footprint along the piece's x and z
  int32_t minSize, maxSize;  // bounds of a sizable piece's width and depth
  int32_t height;            // how tall it is built, for the 3D view
  // Route and loop pieces: how many points they take (0, 0 for the others). A point is a
  // checkpoint (4 m across) or a waypoint of the loop.
  int32_t minPoints, maxPoints;
};

const PieceTraits& traitsOf(PieceKind kind);
std::string_view pieceName(PieceKind kind);
// The kind named `name` exactly ("soft-barrier"), or nothing.
std::optional<PieceKind> pieceKindNamed(std::string_view name);
// "start, bay, kerb, ..." for messages that say what is accepted.
std::string pieceNameList();

struct PiecePoint {
  int32_t x = 0, z = 0;  // cm, relative to the piece's centre, in the piece's own frame
  bool operator==(const PiecePoint&) const = default;
};

struct Piece {
  PieceKind kind = PieceKind::Cone;
  int32_t x = 0, z = 0;   // centre on the ground, cm, yard coordinates
  int32_t angle = 0;      // degrees, 0..359
  int32_t width = 0;      // cm along the piece's x; the kind's fixed width unless sizable
  int32_t depth = 0;      // cm along the piece's z; the kind's fixed depth unless sizable
  std::vector<PiecePoint> points;  // Checkpoints and Traffic only; empty for the others
  bool operator==(const Piece&) const = default;
};

// A piece of `kind` at (x, z) with `angle`, its size and points the kind's defaults.
Piece makePiece(PieceKind kind, int32_t x, int32_t z, int32_t angle);

// A point in yard coordinates, cm (as doubles: corners of turned rectangles are not whole).
struct YardPoint {
  double x = 0, z = 0;
};
// The corners of the rectangle `width` x `depth` centred at `local` in the piece's frame,
// turned and moved into yard coordinates, counter-clockwise seen from above.
std::array<YardPoint, 4> pieceRectangle(const Piece& piece, PiecePoint local, int32_t width,
                                        int32_t depth);
// What a piece covers on the ground: one rectangle for most kinds; for Checkpoints one 4 m
// square per checkpoint; for Traffic one car-sized rectangle per waypoint.
std::vector<std::array<YardPoint, 4>> pieceFootprint(const Piece& piece);
// A point of a route or loop piece in yard coordinates.
YardPoint piecePointInYard(const Piece& piece, PiecePoint point);

// The limits a level is held to: a file or code outside them is refused when read.
inline constexpr int32_t kMinYardSize = 2000, kMaxYardSize = 40000;  // cm: 20 m .. 400 m
inline constexpr int32_t kMinTimeLimit = 10, kMaxTimeLimit = 900;     // seconds
inline constexpr size_t kMaxPieces = 400;
inline constexpr size_t kMaxNameBytes = 40;   // UTF-8 bytes of the name
inline constexpr size_t kMaxThemeBytes = 40;  // a theme name: a-z, 0-9 and '-'
inline constexpr const char* kDefaultTheme = "";  // the driving screen's own look

struct CustomLevel {
  std::string name = "My level";  // shown to the player: 1..40 bytes, no control characters
  std::string theme;               // a theme (data/themes/NAME.json); empty: the default look
  int32_t yardWidth = 6000, yardDepth = 8000;  // cm
  int32_t timeLimit = 60;                      // seconds
  std::vector<Piece> pieces;
  bool operator==(const CustomLevel&) const = default;
};

// A fresh level: the default yard, name and time, with a start near the south edge facing
// north and a bay near the north edge, so it can be played at once.
CustomLevel newCustomLevel();

// How far a level is from the limits above, or empty when within them: the first problem,
// naming the field ("name: longer than 40 bytes", "pieces[3].width: 0.01 m is below 0.1 m").
// Reading a file or code applies it; the checks below are on top of it.
std::string limitProblem(const CustomLevel& level);

// One reason a level may not be saved, shared or played yet.
struct LevelProblem {
  std::string message;          // a sentence for the player ("The level has no start.")
  std::optional<size_t> piece;  // the piece it is about (index into pieces), when one is
};
// The checks before saving, sharing or playing: exactly one start and one bay; no other piece
// overlaps the start (the car's footprint) or the ground inside the bay's painted lines (a
// piece may stand on a line); every piece inside the yard. Empty when the level passes.
std::vector<LevelProblem> checkLevel(const CustomLevel& level);

inline constexpr int kLevelFileVersion = 1;
inline constexpr size_t kMaxLevelFileBytes = 1u << 20;

// The file's text for `level` (pretty-printed JSON ending in a newline).
std::string levelFileText(const CustomLevel& level);

struct LevelRead {
  std::optional<CustomLevel> level;  // set on success
  std::string error;                 // else "WHERE: what is wrong", WHERE being `where`
};
// Parses a level file's text. Unknown fields are ignored; a missing or wrong format name, a
// version other than 1, a missing field, a value of the wrong type, an unknown piece name or a
// value beyond the limits is an error naming `where` and the field.
LevelRead parseLevelFile(const std::string& text, const std::string& where);

// Centimetres from metres, rounded to the nearest (half away from zero), and back.
int32_t centimetres(double metres);
inline double metres(int32_t cm) {
  return cm / 100.0;
}
// Degrees into 0..359, rounded to whole degrees.
int32_t wrapDegrees(double degrees);

}  // namespace game
