/*
 * Holds a level as whole-centimetre data, checks it, and turns it into level file text and back.
 * One table of piece traits drives sizing, names, limits and the reader and writer, and it is
 * indexed by the kind's number, so its rows must stay in enum order. Reading runs from JSON
 * through a reader that keeps the first error, into pieces that begin with their kind's defaults,
 * and ends with the limit check. The playability check is separate: it works on footprints turned
 * into yard coordinates and can return several problems for a level that is within the limits. Run
 * the limit check first, since the footprint code looks up traits without testing the kind.
 */
#include "game/editor/custom_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/json_file.h"

namespace game {

namespace {

// Sizes in centimetres. Fixed sizes are what the prefab builds: the start is a car's footprint,
// the bay its painted lines, the gate its two posts and door.
constexpr std::array<PieceTraits, 12> kTraits = {{
    {PieceKind::Start, "start", "", false, 200, 460, 0, 0, 150, 0, 0},
    {PieceKind::Bay, "bay", "lvl_bay", false, 316, 616, 0, 0, 2, 0, 0},
    {PieceKind::Kerb, "kerb", "lvl_kerb", true, 30, 1000, 10, 20000, 15, 0, 0},
    {PieceKind::Wall, "wall", "lvl_wall", true, 1000, 40, 10, 40000, 300, 0, 0},
    {PieceKind::Barrier, "barrier", "lvl_barrier", true, 600, 50, 10, 20000, 120, 0, 0},
    {PieceKind::SoftBarrier, "soft-barrier", "lvl_soft_barrier", true, 250, 120, 10, 5000, 100, 0,
     0},
    {PieceKind::Cone, "cone", "lvl_cone", false, 50, 50, 0, 0, 80, 0, 0},
    {PieceKind::Hurdle, "hurdle", "lvl_hurdle", true, 300, 30, 10, 5000, 50, 0, 0},
    {PieceKind::ParkedCar, "parked-car", "car_parked", false, 180, 450, 0, 0, 145, 0, 0},
    {PieceKind::Gate, "gate", "lvl_gate", false, 720, 60, 0, 0, 300, 0, 0},
    {PieceKind::Checkpoints, "checkpoints", "scenery_checkpoint_route", false, 400, 400, 0, 0, 5, 1,
     8},
    {PieceKind::Traffic, "traffic", "scenery_traffic_loop", false, 180, 400, 0, 0, 160, 3, 8},
}};

// A fresh route runs 16 m ahead of its first checkpoint; a fresh loop circles 16 x 10 m.
const std::vector<PiecePoint> kDefaultRoute = {{0, 0}, {0, 800}, {0, 1600}};
// The corners lie around the piece's own centre, so the piece's x and z are the middle of the loop
// and not a point on it.
const std::vector<PiecePoint> kDefaultLoop = {{-800, -500}, {800, -500}, {800, 500}, {-800, 500}};

// Wider than the yard needs: the largest yard reaches 200 m from its centre, this allows 400 m. A
// piece outside its yard can therefore still be read from a file, and it is checkLevel that
// reports it. Route and loop points are held to the same bound, but relative to their piece.
constexpr int32_t kMaxCoordinate = kMaxYardSize;  // |x|, |z| of anything, cm

// Bytes are compared as unsigned so that the bytes of multi-byte UTF-8 characters, 0x80 and up,
// pass. As signed chars they would be negative and refused as control characters.
bool nameCharactersOk(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// An empty theme passes, which is how the default look is stored. Upper case, '/' and '.' are
// refused, since the name becomes part of a file name.
bool themeOk(const std::string& s) {
  if (s.size() > kMaxThemeBytes) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// %g drops trailing zeros, so 2000 gives "20 m" and 40 gives "0.4 m".
std::string m(int32_t cm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g m", metres(cm));
  return buf;
}

// Separating axis test of two convex quadrilaterals; touching edges do not overlap.
bool rectanglesOverlap(const std::array<YardPoint, 4>& a, const std::array<YardPoint, 4>& b) {
  // The shapes are apart if their projections onto the normal of some edge do not meet. The edges
  // of both have to be tried, because the separating line may run along an edge of either one.
  for (const auto* shape : {&a, &b}) {
    for (size_t i = 0; i < 4; ++i) {
      const YardPoint& p = (*shape)[i];
      const YardPoint& q = (*shape)[(i + 1) % 4];
      const double ax = -(q.z - p.z), az = q.x - p.x;
      double minA = std::numeric_limits<double>::max(), maxA = -minA, minB = minA, maxB = -minA;
      for (const YardPoint& v : a) {
        const double d = v.x * ax + v.z * az;
        minA = std::min(minA, d);
        maxA = std::max(maxA, d);
      }
      for (const YardPoint& v : b) {
        const double d = v.x * ax + v.z * az;
        minB = std::min(minB, d);
        maxB = std::max(maxB, d);
      }
      // A small tolerance so pieces placed edge to edge on the grid do not count.
      const double eps = 1e-6 * (std::fabs(ax) + std::fabs(az));
      // The axis is not normalised, so projections grow with the edge's length and eps is scaled
      // to match: for a 1000 cm edge along x it is 1e-3, which is 1e-6 cm on the ground. One gap
      // is enough to decide. An edge of zero length projects everything to 0 and counts as a gap.
      if (maxA <= minB + eps || maxB <= minA + eps) return false;
    }
  }
  return true;
}

// A route or loop has one rectangle per point, so overlap with any single point counts, while the
// ground between points is not tested. A piece without rectangles overlaps nothing.
bool footprintsOverlap(const Piece& a, const Piece& b) {
  for (const auto& ra : pieceFootprint(a))
    for (const auto& rb : pieceFootprint(b))
      if (rectanglesOverlap(ra, rb)) return true;
  return false;
}

// Counts from 1 for the player: "Piece 3 (wall)" is pieces[2], the index that limitProblem's
// messages and LevelProblem::piece use.
std::string pieceLabel(const CustomLevel& level, size_t i) {
  return "Piece " + std::to_string(i + 1) + " (" + std::string(pieceName(level.pieces[i].kind)) +
         ")";
}

}  // namespace

// The kind is used directly as an index with no range check. A kind from outside must first pass
// the test in limitProblem, and a new kind needs its row at the matching place in kTraits.
const PieceTraits& traitsOf(PieceKind kind) {
  return kTraits[static_cast<size_t>(kind)];
}

std::string_view pieceName(PieceKind kind) {
  return traitsOf(kind).name;
}

std::optional<PieceKind> pieceKindNamed(std::string_view name) {
  for (const PieceTraits& t : kTraits)
    if (t.name == name) return t.kind;
  return std::nullopt;
}

std::string pieceNameList() {
  std::string s;
  for (const PieceTraits& t : kTraits) s += (s.empty() ? "" : ", ") + std::string(t.name);
  return s;
}

// Stores the position and angle as given; a caller with an arbitrary angle has to pass it through
// wrapDegrees first. The reader relies on the defaults set here for fields a file leaves out.
Piece makePiece(PieceKind kind, int32_t x, int32_t z, int32_t angle) {
  const PieceTraits& t = traitsOf(kind);
  Piece p;
  p.kind = kind;
  p.x = x;
  p.z = z;
  p.angle = angle;
  p.width = t.width;
  p.depth = t.depth;
  if (kind == PieceKind::Checkpoints) p.points = kDefaultRoute;
  if (kind == PieceKind::Traffic) p.points = kDefaultLoop;
  return p;
}

YardPoint piecePointInYard(const Piece& piece, PiecePoint point) {
  // A scene's Y rotation by a turns local +z towards +x: x' = x cos a + z sin a,
  // z' = -x sin a + z cos a.
  const double a = piece.angle * (3.14159265358979323846 / 180.0);
  // At angle 90 the cosine is 0 and the sine 1, so the local point (0, 100) lands 100 cm to the +x
  // side of the piece's centre.
  const double c = std::cos(a), s = std::sin(a);
  return {piece.x + point.x * c + point.z * s, piece.z - point.x * s + point.z * c};
}

std::array<YardPoint, 4> pieceRectangle(const Piece& piece, PiecePoint local, int32_t width,
                                        int32_t depth) {
  // Halving in whole centimetres and giving the remainder to the other side keeps the full size: a
  // width of 5 runs from -2 to +3.
  const int32_t hw = width / 2, hd = depth / 2;
  const int32_t w2 = width - hw, d2 = depth - hd;  // odd sizes: the extra centimetre on +x, +z
  return {piecePointInYard(piece, {local.x - hw, local.z - hd}),
          piecePointInYard(piece, {local.x + w2, local.z - hd}),
          piecePointInYard(piece, {local.x + w2, local.z + d2}),
          piecePointInYard(piece, {local.x - hw, local.z + d2})};
}

std::vector<std::array<YardPoint, 4>> pieceFootprint(const Piece& piece) {
  const PieceTraits& t = traitsOf(piece.kind);
  std::vector<std::array<YardPoint, 4>> out;
  // Point pieces use the trait's size around each point, so an empty list of points gives an empty
  // footprint.
  if (t.maxPoints > 0) {
    for (const PiecePoint& p : piece.points) out.push_back(pieceRectangle(piece, p, t.width, t.depth));
  } else {
    out.push_back(pieceRectangle(piece, {0, 0}, piece.width, piece.depth));
  }
  return out;
}

// Non-finite input becomes 0, and the clamp comes before the cast, because casting a double that
// does not fit int32_t is undefined. 0.125 m gives 13 and -0.125 m gives -13.
int32_t centimetres(double metresValue) {
  if (!std::isfinite(metresValue)) return 0;
  const double cm = std::round(metresValue * 100.0);
  constexpr double kLimit = 1e9;  // far beyond any limit, and well inside int32_t
  return static_cast<int32_t>(std::clamp(cm, -kLimit, kLimit));
}

int32_t wrapDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // Taking the remainder first keeps huge angles within int range. Rounding can then bring 359.6
  // up to 360, so the second modulo is needed to make it 0; a negative result such as -90 is
  // lifted to 270.
  const double r = std::round(std::fmod(degrees, 360.0));
  int32_t d = static_cast<int32_t>(r) % 360;
  return d < 0 ? d + 360 : d;
}

CustomLevel newCustomLevel() {
  CustomLevel level;
  // With the default depth of 8000 the start is at z = -3200 and the bay at +3200, each 8 m in
  // from its edge and both at angle 0, so the car faces the bay's entrance.
  level.pieces.push_back(makePiece(PieceKind::Start, 0, -level.yardDepth / 2 + 800, 0));
  level.pieces.push_back(makePiece(PieceKind::Bay, 0, level.yardDepth / 2 - 800, 0));
  return level;
}

// Returns at the first failure, so the order of the tests decides which message is seen. It looks
// at field values alone; overlaps, the yard's edges and the number of starts and bays belong to
// checkLevel.
std::string limitProblem(const CustomLevel& level) {
  if (level.name.empty()) return "name: empty";
  if (level.name.size() > kMaxNameBytes)
    return "name: longer than " + std::to_string(kMaxNameBytes) + " bytes";
  if (!nameCharactersOk(level.name)) return "name: holds a control character";
  if (!themeOk(level.theme))
    return "theme: '" + level.theme + "' is not a theme name (a-z, 0-9 and '-', up to " +
           std::to_string(kMaxThemeBytes) + ")";
  for (int32_t size : {level.yardWidth, level.yardDepth})
    if (size < kMinYardSize || size > kMaxYardSize)
      return "yard: " + m(size) + " is outside " + m(kMinYardSize) + " .. " + m(kMaxYardSize);
  if (level.timeLimit < kMinTimeLimit || level.timeLimit > kMaxTimeLimit)
    return "timeLimit: " + std::to_string(level.timeLimit) + " s is outside " +
           std::to_string(kMinTimeLimit) + " .. " + std::to_string(kMaxTimeLimit) + " s";
  if (level.pieces.size() > kMaxPieces)
    return "pieces: more than " + std::to_string(kMaxPieces);
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const Piece& p = level.pieces[i];
    const std::string at = "pieces[" + std::to_string(i) + "].";
    // Has to come before traitsOf, which would otherwise read past the end of the table.
    if (static_cast<size_t>(p.kind) >= kTraits.size()) return at + "piece: unknown kind";
    const PieceTraits& t = traitsOf(p.kind);
    if (std::abs(p.x) > kMaxCoordinate) return at + "x: " + m(p.x) + " is too far out";
    if (std::abs(p.z) > kMaxCoordinate) return at + "z: " + m(p.z) + " is too far out";
    if (p.angle < 0 || p.angle > 359) return at + "angle: outside 0 .. 359";
    // A kerb 5 cm wide fails here with "0.05 m is outside 0.1 m .. 200 m". Kinds that are not
    // sizable must carry exactly the table's size, because the file does not store it and a
    // different one would be lost on saving.
    if (t.sizable) {
      if (p.width < t.minSize || p.width > t.maxSize)
        return at + "width: " + m(p.width) + " is outside " + m(t.minSize) + " .. " + m(t.maxSize);
      if (p.depth < t.minSize || p.depth > t.maxSize)
        return at + "depth: " + m(p.depth) + " is outside " + m(t.minSize) + " .. " + m(t.maxSize);
    } else if (p.width != t.width || p.depth != t.depth) {
      return at + "width: a " + std::string(t.name) + " has a fixed size";
    }
    const size_t n = p.points.size();
    // Kinds without points have 0 for both bounds, so a single point on a cone is refused. A
    // traffic loop with 2 points fails because it takes 3 to 8.
    if (n < static_cast<size_t>(t.minPoints) || n > static_cast<size_t>(t.maxPoints)) {
      if (t.maxPoints == 0) return at + "points: a " + std::string(t.name) + " has none";
      return at + "points: " + std::to_string(n) + " given, a " + std::string(t.name) + " takes " +
             std::to_string(t.minPoints) + " to " + std::to_string(t.maxPoints);
    }
    for (size_t k = 0; k < n; ++k)
      if (std::abs(p.points[k].x) > kMaxCoordinate || std::abs(p.points[k].z) > kMaxCoordinate)
        return at + "points[" + std::to_string(k) + "]: too far out";
  }
  return {};
}

// Gathers problems instead of stopping at the first, and expects a level that limitProblem
// accepts. When there are too many starts or bays, the problem points at the second one, the first
// being taken as the one to keep.
std::vector<LevelProblem> checkLevel(const CustomLevel& level) {
  std::vector<LevelProblem> problems;
  std::vector<size_t> starts, bays;
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    if (level.pieces[i].kind == PieceKind::Start) starts.push_back(i);
    if (level.pieces[i].kind == PieceKind::Bay) bays.push_back(i);
  }
  if (starts.empty()) problems.push_back({"The level has no start: place one.", std::nullopt});
  if (starts.size() > 1)
    problems.push_back({"The level has " + std::to_string(starts.size()) +
                            " starts: keep one.", starts[1]});
  if (bays.empty()) problems.push_back({"The level has no bay: place one.", std::nullopt});
  if (bays.size() > 1)
    problems.push_back({"The level has " + std::to_string(bays.size()) + " bays: keep one.",
                        bays[1]});

  const double hx = level.yardWidth / 2.0, hz = level.yardDepth / 2.0;
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    bool inside = true;
    // The tolerance of 1e-6 cm absorbs rounding from the sine and cosine. In a yard 6000 wide, a
    // 1000 x 40 wall turned by 90 at x = 2980 ends at 3000, right on the edge, and has to pass.
    for (const auto& rect : pieceFootprint(level.pieces[i]))
      for (const YardPoint& c : rect)
        if (c.x < -hx - 1e-6 || c.x > hx + 1e-6 || c.z < -hz - 1e-6 || c.z > hz + 1e-6)
          inside = false;
    if (!inside)
      problems.push_back({pieceLabel(level, i) + " reaches outside the yard.", i});
  }

  // SIZE_MAX stands for "no such piece", so a level lacking a start or bay still has the other one
  // checked.
  for (size_t key : {starts.empty() ? SIZE_MAX : starts[0], bays.empty() ? SIZE_MAX : bays[0]}) {
    if (key == SIZE_MAX) continue;
    for (size_t i = 0; i < level.pieces.size(); ++i) {
      if (i == key) continue;
      const PieceKind k = level.pieces[i].kind;
      // The start against the bay is reported once, from the start's side.
      if (level.pieces[key].kind == PieceKind::Bay && k == PieceKind::Start) continue;
      // Touching is allowed: with a bay at the origin, whose half width is 158, a cone 50 wide at
      // x = 183 just meets its side and passes, while at x = 182 it is reported.
      if (footprintsOverlap(level.pieces[key], level.pieces[i]))
        problems.push_back({pieceLabel(level, i) + " overlaps the " +
                                std::string(pieceName(level.pieces[key].kind)) + ".",
                            i});
    }
  }
  return problems;
}

// --- The file ---

namespace {

// Division by 100 may not be exact in binary, but centimetres() rounds when reading, so the same
// whole number comes back: 40 is written as 0.4 and read as 40.
nlohmann::json lengthJson(int32_t cm) {
  return metres(cm);
}

// Typed access to JSON fields with one shared error. Callers may ignore the results and go on
// reading, then look at `error` once at the end.
struct Reader {
  std::string where;
  std::string error;

  // Keeps the first error, as later ones are often its consequences. The constant false lets a
  // caller report and return in one statement.
  bool fail(const std::string& field, const std::string& what) {
    if (error.empty()) error = where + ": " + field + ": " + what;
    return false;
  }
  // A missing optional field returns true and leaves `out` alone, so `out` must already hold the
  // default.
  bool number(const nlohmann::json& o, const char* key, const std::string& field, double& out,
              bool required = true) {
    auto it = o.find(key);
    if (it == o.end()) return required ? fail(field, "missing") : true;
    if (!it->is_number()) return fail(field, "not a number");
    out = it->get<double>();
    if (!std::isfinite(out)) return fail(field, "not a finite number");
    return true;
  }
  bool length(const nlohmann::json& o, const char* key, const std::string& field, int32_t& out,
              bool required = true) {
    // Starts from the current value, so an absent optional length converts back to the same
    // centimetres. On failure `out` is unchanged.
    double v = metres(out);
    if (!number(o, key, field, v, required)) return false;
    if (std::fabs(v) > 1e6) return fail(field, "far too large");
    out = centimetres(v);
    return true;
  }
  bool text(const nlohmann::json& o, const char* key, const std::string& field, std::string& out,
            bool required = true) {
    auto it = o.find(key);
    if (it == o.end()) return required ? fail(field, "missing") : true;
    if (!it->is_string()) return fail(field, "not a text");
    out = it->get<std::string>();
    return true;
  }
};

}  // namespace

std::string levelFileText(const CustomLevel& level) {
  // The ordered variant keeps keys in the order they are inserted here; the plain json type would
  // sort them by name.
  nlohmann::ordered_json j;
  j["format"] = "fourcorners-level";
  j["version"] = kLevelFileVersion;
  j["name"] = level.name;
  j["theme"] = level.theme;
  j["yard"] = {{"width", lengthJson(level.yardWidth)}, {"depth", lengthJson(level.yardDepth)}};
  j["timeLimit"] = level.timeLimit;
  nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
  for (const Piece& p : level.pieces) {
    const PieceTraits& t = traitsOf(p.kind);
    nlohmann::ordered_json o;
    o["piece"] = std::string(t.name);
    o["x"] = lengthJson(p.x);
    o["z"] = lengthJson(p.z);
    o["angle"] = p.angle;
    // Size and points are written just for the kinds that can vary them. parseLevelFile fills in
    // the rest from makePiece.
    if (t.sizable) {
      o["width"] = lengthJson(p.width);
      o["depth"] = lengthJson(p.depth);
    }
    if (t.maxPoints > 0) {
      nlohmann::ordered_json pts = nlohmann::ordered_json::array();
      for (const PiecePoint& q : p.points) pts.push_back({lengthJson(q.x), lengthJson(q.z)});
      o["points"] = pts;
    }
    pieces.push_back(o);
  }
  j["pieces"] = pieces;
  return j.dump(2) + "\n";
}

// The result holds either a level or an error, never both. Format and version are settled before
// any other field is read; after that, reading continues past a bad field and the first error
// wins.
LevelRead parseLevelFile(const std::string& text, const std::string& where) {
  LevelRead out;
  nlohmann::json j;
  try {
    j = engine::parseJsonText(text, where, 16);
  } catch (const std::exception& e) {
    out.error = e.what();
    return out;
  }
  Reader r{where, {}};
  if (!j.is_object()) {
    r.fail("the file", "not a JSON object");
    out.error = r.error;
    return out;
  }
  std::string format;
  double version = 0;
  // fail() returns false, so negating it makes a wrong format enter this block with its message
  // already recorded.
  if (!r.text(j, "format", "format", format) ||
      (format != "fourcorners-level" && !r.fail("format", "'" + format + "' is not a level file")) ||
      !r.number(j, "version", "version", version)) {
    out.error = r.error;
    return out;
  }
  // Compared as a double, so 1.0 is accepted and 1.5 is not rounded into a match. For the message,
  // whole values under 1e9 print as integers, which also keeps the cast in range.
  if (version != kLevelFileVersion) {
    const std::string shown = version == std::floor(version) && std::fabs(version) < 1e9
                                  ? std::to_string(static_cast<long long>(version))
                                  : nlohmann::json(version).dump();
    r.fail("version", "version " + shown +
                          " is not one this game reads (it reads " +
                          std::to_string(kLevelFileVersion) + ")");
    out.error = r.error;
    return out;
  }
  CustomLevel level;
  level.pieces.clear();
  r.text(j, "name", "name", level.name);
  r.text(j, "theme", "theme", level.theme, false);
  auto yard = j.find("yard");
  if (yard == j.end()) {
    r.fail("yard", "missing");
  } else if (!yard->is_object()) {
    r.fail("yard", "not an object");
  } else {
    r.length(*yard, "width", "yard.width", level.yardWidth);
    r.length(*yard, "depth", "yard.depth", level.yardDepth);
  }
  double seconds = 0;
  if (r.number(j, "timeLimit", "timeLimit", seconds)) {
    // The bound of 1e6 makes the cast valid; the real range of 10 to 900 seconds is left to
    // limitProblem.
    if (seconds != std::floor(seconds) || std::fabs(seconds) > 1e6)
      r.fail("timeLimit", "not a whole number of seconds");
    else
      level.timeLimit = static_cast<int32_t>(seconds);
  }
  auto pieces = j.find("pieces");
  if (pieces == j.end()) {
    r.fail("pieces", "missing");
  } else if (!pieces->is_array()) {
    r.fail("pieces", "not a list");
  } else if (pieces->size() > kMaxPieces) {
    r.fail("pieces", std::to_string(pieces->size()) + " pieces, more than " +
                         std::to_string(kMaxPieces));
  } else {
    // The loop condition ends the reading after the first piece with an error, which is why the
    // calls inside need not check each result.
    for (size_t i = 0; i < pieces->size() && r.error.empty(); ++i) {
      const nlohmann::json& o = (*pieces)[i];
      const std::string at = "pieces[" + std::to_string(i) + "]";
      if (!o.is_object()) {
        r.fail(at, "not an object");
        break;
      }
      std::string name;
      if (!r.text(o, "piece", at + ".piece", name)) break;
      std::optional<PieceKind> kind = pieceKindNamed(name);
      if (!kind) {
        r.fail(at + ".piece", "unknown piece '" + name + "' (pieces: " + pieceNameList() + ")");
        break;
      }
      // Built at the origin with its defaults, so a wall without a width gets 1000 cm and a route
      // without points gets the default one.
      Piece p = makePiece(*kind, 0, 0, 0);
      const PieceTraits& t = traitsOf(*kind);
      r.length(o, "x", at + ".x", p.x);
      r.length(o, "z", at + ".z", p.z);
      double angle = 0;
      if (r.number(o, "angle", at + ".angle", angle, false)) p.angle = wrapDegrees(angle);
      // A width given for a fixed-size piece is ignored like an unknown field, not refused.
      if (t.sizable) {
        r.length(o, "width", at + ".width", p.width, false);
        r.length(o, "depth", at + ".depth", p.depth, false);
      }
      if (t.maxPoints > 0) {
        auto pts = o.find("points");
        if (pts != o.end()) {
          if (!pts->is_array() || pts->size() > static_cast<size_t>(t.maxPoints)) {
            r.fail(at + ".points", "not a list of up to " + std::to_string(t.maxPoints) +
                                       " [x, z] points");
          } else {
            // A list that is present replaces the default completely. An empty one is accepted
            // here and then refused by limitProblem, which knows the minimum count.
            p.points.clear();
            for (size_t k = 0; k < pts->size(); ++k) {
              const nlohmann::json& q = (*pts)[k];
              const std::string pat = at + ".points[" + std::to_string(k) + "]";
              if (!q.is_array() || q.size() != 2 || !q[0].is_number() || !q[1].is_number()) {
                r.fail(pat, "not an [x, z] pair of numbers");
                break;
              }
              const double x = q[0].get<double>(), z = q[1].get<double>();
              if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1e6 ||
                  std::fabs(z) > 1e6) {
                r.fail(pat, "not a finite point");
                break;
              }
              p.points.push_back({centimetres(x), centimetres(z)});
            }
          }
        }
      }
      level.pieces.push_back(std::move(p));
    }
  }
  // Runs just when reading went well, since a half-read level could give a misleading message. The
  // limits are tested on the rounded values, so a wall 0.096 m wide becomes 10 cm and passes.
  if (r.error.empty()) {
    const std::string limit = limitProblem(level);
    if (!limit.empty()) r.error = where + ": " + limit;
  }
  if (!r.error.empty()) {
    out.error = r.error;
    return out;
  }
  out.level = std::move(level);
  return out;
}

}  // namespace game
