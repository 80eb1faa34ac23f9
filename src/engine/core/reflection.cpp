/*
 * Turns JSON scene values into component fields, and keeps the table that describes each component
 * class. Lookups on a ClassInfo return a pointer or nullptr, while the registry owns the ClassInfo
 * objects and indexes them by name and by C++ type. The bind functions check the JSON type first
 * and report a mismatch through BindContext::fail, which never returns, so the code after a check
 * can rely on it. The id and formatting helpers serve the other direction, showing field values as
 * text, and the setShared specialisations parse console text into shared flags.
 */
#include "engine/core/reflection.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

const FieldInfo* ClassInfo::findField(const std::string& n) const {
  // Linear scan in declaration order, so the first of two equal names wins. The result points into
  // the vector and is invalidated if a later field makes it reallocate.
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::findOperation(const std::string& n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

const SharedFlagInfo* ClassInfo::findSharedFlag(const std::string& n) const {
  for (const auto& s : sharedFlags)
    if (s.name == n) return &s;
  return nullptr;
}

std::string ClassInfo::fieldNames() const {
  std::string s;
  // The separator goes in front of each name but the first, so nothing has to be trimmed: "a",
  // then "a, b".
  for (const auto& f : fields) s += (s.empty() ? "" : ", ") + f.name;
  return s.empty() ? "none" : s;
}

std::string ClassInfo::operationNames() const {
  std::string s;
  for (const auto& o : operations) s += (s.empty() ? "" : ", ") + o.name;
  return s.empty() ? "none" : s;
}

ClassInfo& ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
  // Checked before anything is stored, so a refused duplicate leaves the registry unchanged.
  if (byName_.count(info->name))
    throw std::logic_error("component class '" + info->name + "' is registered twice");
  // The reference is taken before the move below empties `info`. It and the map pointers stay
  // valid when classes_ grows, because only the unique_ptrs move, not the ClassInfo objects.
  ClassInfo& ref = *info;
  byName_[ref.name] = &ref;
  byType_[ref.type] = &ref;
  classes_.push_back(std::move(info));
  return ref;
}

const ClassInfo* ClassRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// For classes that must be present: a miss is a programming error and throws, where find returns
// nullptr.
const ClassInfo& ClassRegistry::require(std::type_index type) const {
  if (const ClassInfo* c = find(type)) return *c;
  throw std::logic_error(std::string("component class ") + type.name() +
                         " is not registered: add it to its layer's class table");
}

// Can be const because the flags live outside the registry; each reset function holds a pointer to
// its variable.
void ClassRegistry::resetSharedFlags() const {
  for (const auto& c : classes_)
    for (const auto& s : c->sharedFlags) s.reset();
}

namespace detail {

void bindInt(int32_t& out, const nlohmann::json& v, BindContext& ctx) {
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i >= INT32_MIN && i <= INT32_MAX) {
      out = static_cast<int32_t>(i);
      return;
    }
  }
  // A whole number written as a float is accepted: 3.0 binds as 3, while 2.5 falls through to the
  // failure.
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range test has to come before the cast, since converting an out-of-range double to
    // int32_t is undefined.
    if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX) {
      out = static_cast<int32_t>(d);
      return;
    }
  }
  ctx.fail("a 32-bit integer, got " + v.dump());
}

void bindFloat(float& out, const nlohmann::json& v, BindContext& ctx) {
  if (!v.is_number()) ctx.fail("a number, got " + v.dump());
  out = v.get<float>();
}

void bindBool(bool& out, const nlohmann::json& v, BindContext& ctx) {
  if (!v.is_boolean()) ctx.fail("true or false, got " + v.dump());
  out = v.get<bool>();
}

void bindString(std::string& out, const nlohmann::json& v, BindContext& ctx) {
  if (!v.is_string()) ctx.fail("a text in double quotes, got " + v.dump());
  out = v.get<std::string>();
}

void checkChoice(const std::string& value, const std::vector<std::string>& names,
                 BindContext& ctx) {
  for (const std::string& n : names)
    if (n == value) return;
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
  ctx.fail("one of " + list + ", got \"" + value + "\"");
}

void bindVec2(Vec2& out, const nlohmann::json& v, BindContext& ctx) {
  // The order of these tests matters: v[0] and v[1] may only be read once v is known to be an
  // array of two.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    ctx.fail("two numbers [x, y], got " + v.dump());
  out = {v[0].get<float>(), v[1].get<float>()};
}

void bindVec3(Vec3& out, const nlohmann::json& v, BindContext& ctx) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    ctx.fail("three numbers [x, y, z], got " + v.dump());
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

void bindColor(Color& out, const nlohmann::json& v, BindContext& ctx) {
  if (!v.is_string() || !Color::parse(v.get<std::string>(), out))
    ctx.fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + v.dump());
}

void bindObjectRef(ObjectId& out, const nlohmann::json& v, BindContext& ctx) {
  // A JSON null is a valid value that clears the reference.
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_string()) ctx.fail("an object path such as \"Panel/Button\", got " + v.dump());
  out = ctx.resolveObject(v.get<std::string>()).id();
}

void bindComponentRef(ObjectId& out, const nlohmann::json& v, BindContext& ctx,
                      std::type_index type) {
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_string()) ctx.fail("an object path such as \"Panel/Button\", got " + v.dump());
  // Stores the id of the component, not of its object, which is why componentPathOf goes through
  // objectOfComponentId.
  out = ctx.resolveComponent(v.get<std::string>(), type).id();
}

void bindOperationCall(OperationCall& out, const nlohmann::json& v, BindContext& ctx) {
  // Each key is tested with contains first, because operator[] on a const JSON object requires the
  // key to exist.
  if (!v.is_object() || !v.contains("target") || !v.contains("component") ||
      !v.contains("operation") || !v["target"].is_string() || !v["component"].is_string() ||
      !v["operation"].is_string())
    ctx.fail("a press entry {\"target\": PATH, \"component\": CLASS, \"operation\": NAME}, got " +
             v.dump());
  out.target = &ctx.resolveObject(v["target"].get<std::string>());
  out.className = v["component"].get<std::string>();
  out.operation = v["operation"].get<std::string>();
  // Comes last because the check reads the target, class name and operation filled in above.
  ctx.checkOperationCall(out);
}

void bindArray(const nlohmann::json& v, BindContext& ctx,
               const std::function<void(size_t, const nlohmann::json&)>& bindOne) {
  if (!v.is_array()) ctx.fail("a list [ ... ], got " + v.dump());
  for (size_t i = 0; i < v.size(); ++i) bindOne(i, v[i]);
}

GameObject* objectOfComponentId(ObjectId id) {
  // dynamic_cast of a null pointer yields null, so a failed lookup and an id of another kind of
  // object both end as nullptr.
  auto* c = dynamic_cast<Component*>(registry::lookup(id));
  return c ? &c->gameObject() : nullptr;
}

GameObject* objectFromId(ObjectId id) {
  return dynamic_cast<GameObject*>(registry::lookup(id));
}

std::string formatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", value);
  std::string s = buf;
  // Zeros are stripped only after a decimal point: "2.5000" becomes "2.5", and "100.0000" becomes
  // "100." and then "100".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.00001 prints as "-0.0000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

std::string objectPathOf(ObjectId id) {
  auto* o = dynamic_cast<GameObject*>(registry::lookup(id));
  return o ? o->path() : "none";
}

std::string componentPathOf(ObjectId id) {
  GameObject* o = objectOfComponentId(id);
  return o ? o->path() : "none";
}

template <>
void setShared<int32_t>(int32_t* var, const std::string& text) {
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The words true and false count as 1 and 0. Resetting ec and p as well makes them pass the
  // check below, which from_chars has already failed for them.
  if (text == "true") v = 1, ec = std::errc(), p = text.data() + text.size();
  if (text == "false") v = 0, ec = std::errc(), p = text.data() + text.size();
  // from_chars stops at the first character it cannot use, so "12x" is caught by p falling short
  // of the end. *var is written only after this check and keeps its old value on failure.
  if (ec != std::errc() || p != text.data() + text.size())
    throw std::invalid_argument("expected a 32-bit integer, got '" + text + "'");
  *var = v;
}

template <>
void setShared<bool>(bool* var, const std::string& text) {
  if (text == "true" || text == "1")
    *var = true;
  else if (text == "false" || text == "0")
    *var = false;
  else
    throw std::invalid_argument("expected true or false, got '" + text + "'");
}

template <>
void setShared<float>(float* var, const std::string& text) {
  try {
    size_t used = 0;
    float v = std::stof(text, &used);
    // stof also accepts a numeric prefix, so "1.5x" is refused by comparing the length used. The
    // throw lands in the catch below, which gives this case, non-numbers and out-of-range values
    // the same message.
    if (used != text.size()) throw std::invalid_argument(text);
    *var = v;
  } catch (const std::exception&) {
    throw std::invalid_argument("expected a number, got '" + text + "'");
  }
}

}  // namespace detail
}  // namespace engine
