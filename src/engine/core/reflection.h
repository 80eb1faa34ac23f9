// Reflection: each component class declares, once, its scene fields, its operations by name,
// its class-wide shared flags, its execution order and whether its hooks run guarded.
//
//   void parkingspot::reflect(ClassBuilder<parkingspot>& c) {
//     c.field("printtex", &parkingspot::printtex)
//      .field("parking", &parkingspot::parking)
//      .privateOperation("texoff", &parkingspot::texoff);
//   }
//
// Scene binding (engine/scene), button press lists, delayed calls by name and the script
// console all read this one table. Classes are added to a ClassRegistry explicitly, one table
// per layer (never by static initialisers, which a static library can silently drop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
class ClassInfo;

// One entry of a press list or any other "call this operation on that object" wiring.
struct OperationCall {
  Ref<GameObject> target;
  std::string className;
  std::string operation;
};

// What field binders need from the scene loader: resolving paths and reporting problems.
// Implemented by engine/scene; every failure names the file and object path for the reader.
class BindContext {
 public:
  virtual ~BindContext() = default;
  // The object at `path` (see engine/scene/scene_files.h for the path forms), or throws.
  virtual GameObject& resolveObject(const std::string& path) = 0;
  // The first component of class `type` on the object at `path`, or throws.
  virtual Component& resolveComponent(const std::string& path, std::type_index type) = 0;
  // Checks that `call` names a class present on its target with a public operation of that
  // name, or throws.
  virtual void checkOperationCall(const OperationCall& call) = 0;
  // Throws a scene error whose message says what was expected.
  [[noreturn]] virtual void fail(const std::string& expected) = 0;
};

// How a field type is read from a scene file and shown by the console.
template <typename T, typename = void>
struct FieldTraits;  // no definition: an unsupported field type fails to compile

namespace detail {
void bindInt(int32_t& out, const nlohmann::json& v, BindContext& ctx);
void bindFloat(float& out, const nlohmann::json& v, BindContext& ctx);
void bindBool(bool& out, const nlohmann::json& v, BindContext& ctx);
void bindString(std::string& out, const nlohmann::json& v, BindContext& ctx);
void bindVec2(Vec2& out, const nlohmann::json& v, BindContext& ctx);
void bindVec3(Vec3& out, const nlohmann::json& v, BindContext& ctx);
void bindColor(Color& out, const nlohmann::json& v, BindContext& ctx);
void bindObjectRef(ObjectId& out, const nlohmann::json& v, BindContext& ctx);
void bindComponentRef(ObjectId& out, const nlohmann::json& v, BindContext& ctx,
                      std::type_index type);
void bindOperationCall(OperationCall& out, const nlohmann::json& v, BindContext& ctx);
// Fails unless `value` is one of `names`, listing them.
void checkChoice(const std::string& value, const std::vector<std::string>& names, BindContext& ctx);
// Calls bindOne(i, element) for each element of a JSON array, or fails.
void bindArray(const nlohmann::json& v, BindContext& ctx,
               const std::function<void(size_t, const nlohmann::json&)>& bindOne);
GameObject* objectOfComponentId(ObjectId id);  // nullptr when dead
GameObject* objectFromId(ObjectId id);         // nullptr when dead or not a scene object
std::string formatNumber(double value);        // at most 4 decimals, no trailing zeros
std::string objectPathOf(ObjectId id);         // "none" when dead or null
std::string componentPathOf(ObjectId id);      // its object's path; "none" when dead or null
}  // namespace detail

template <>
struct FieldTraits<int32_t> {
  static constexpr const char* typeName = "integer";
  static void bind(int32_t& f, const nlohmann::json& v, BindContext& c) {
    detail::bindInt(f, v, c);
  }
  static std::string print(const int32_t& f) { return std::to_string(f); }
  static void refs(const int32_t&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<float> {
  static constexpr const char* typeName = "number";
  static void bind(float& f, const nlohmann::json& v, BindContext& c) {
    detail::bindFloat(f, v, c);
  }
  static std::string print(const float& f) { return detail::formatNumber(f); }
  static void refs(const float&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<bool> {
  static constexpr const char* typeName = "boolean";
  static void bind(bool& f, const nlohmann::json& v, BindContext& c) { detail::bindBool(f, v, c); }
  static std::string print(const bool& f) { return f ? "true" : "false"; }
  static void refs(const bool&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<std::string> {
  static constexpr const char* typeName = "text";
  static void bind(std::string& f, const nlohmann::json& v, BindContext& c) {
    detail::bindString(f, v, c);
  }
  static std::string print(const std::string& f) { return f; }
  static void refs(const std::string&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<Vec2> {
  static constexpr const char* typeName = "[x, y]";
  static void bind(Vec2& f, const nlohmann::json& v, BindContext& c) { detail::bindVec2(f, v, c); }
  static std::string print(const Vec2& f) {
    return detail::formatNumber(f.x) + " " + detail::formatNumber(f.y);
  }
  static void refs(const Vec2&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<Vec3> {
  static constexpr const char* typeName = "[x, y, z]";
  static void bind(Vec3& f, const nlohmann::json& v, BindContext& c) { detail::bindVec3(f, v, c); }
  static std::string print(const Vec3& f) {
    return detail::formatNumber(f.x) + " " + detail::formatNumber(f.y) + " " +
           detail::formatNumber(f.z);
  }
  static void refs(const Vec3&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<Color> {
  static constexpr const char* typeName = "colour \"#RRGGBB\"";
  static void bind(Color& f, const nlohmann::json& v, BindContext& c) {
    detail::bindColor(f, v, c);
  }
  static std::string print(const Color& f) { return f.hex(); }
  static void refs(const Color&, std::vector<GameObject*>&) {}
};

template <>
struct FieldTraits<OperationCall> {
  static constexpr const char* typeName = "operation call";
  static void bind(OperationCall& f, const nlohmann::json& v, BindContext& c) {
    detail::bindOperationCall(f, v, c);
  }
  static std::string print(const OperationCall& f) {
    return detail::objectPathOf(f.target.id()) + " " + f.className + "." + f.operation;
  }
  static void refs(const OperationCall& f, std::vector<GameObject*>& out) {
    out.push_back(detail::objectFromId(f.target.id()));
  }
};

// Ref<GameObject>: a scene object by path.
template <>
struct FieldTraits<Ref<GameObject>> {
  static constexpr const char* typeName = "object path";
  static void bind(Ref<GameObject>& f, const nlohmann::json& v, BindContext& c) {
    ObjectId id;
    detail::bindObjectRef(id, v, c);
    f = Ref<GameObject>::fromId(id);
  }
  static std::string print(const Ref<GameObject>& f) { return detail::objectPathOf(f.id()); }
  static void refs(const Ref<GameObject>& f, std::vector<GameObject*>& out) {
    out.push_back(detail::objectFromId(f.id()));
  }
};

// Ref<SomeComponent>: the component of that class on the object at a path.
template <typename T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* typeName = "object path";
  static void bind(Ref<T>& f, const nlohmann::json& v, BindContext& c) {
    ObjectId id;
    detail::bindComponentRef(id, v, c, std::type_index(typeid(T)));
    f = Ref<T>::fromId(id);
  }
  static std::string print(const Ref<T>& f) { return detail::componentPathOf(f.id()); }
  static void refs(const Ref<T>& f, std::vector<GameObject*>& out) {
    out.push_back(detail::objectOfComponentId(f.id()));
  }
};

// A field with a fixed set of values is an enum from the moment the scene loads. The enum
// names its values once, in a specialisation next to it:
//   template <> struct EnumNames<Collider::Shape> {
//     static constexpr EnumName<Collider::Shape> values[] = {{Collider::Shape::Box, "box"}, ...};
//   };
// A scene value outside the table is reported with the accepted names; the console prints the
// name.
template <typename E>
struct EnumName {
  E value;
  const char* name;
};
template <typename E>
struct EnumNames;  // no definition: an enum field needs its table

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::values[0].name;
};

// The name of `value`, or "?" for a value outside the table.
template <NamedEnum E>
const char* enumName(E value) {
  for (const auto& v : EnumNames<E>::values)
    if (v.value == value) return v.name;
  return "?";
}
// The value named `name`; false when the table has no such name.
template <NamedEnum E>
[[nodiscard]] bool enumFromName(const std::string& name, E& out) {
  for (const auto& v : EnumNames<E>::values)
    if (name == v.name) {
      out = v.value;
      return true;
    }
  return false;
}
// "\"a\", \"b\", \"c\"": the accepted names, for messages.
template <NamedEnum E>
std::string enumNameList() {
  std::string s;
  for (const auto& v : EnumNames<E>::values)
    s += (s.empty() ? "\"" : ", \"") + std::string(v.name) + "\"";
  return s;
}

template <NamedEnum E>
struct FieldTraits<E> {
  static constexpr const char* typeName = "choice";
  static void bind(E& f, const nlohmann::json& v, BindContext& c) {
    std::string name;
    detail::bindString(name, v, c);
    if (!enumFromName(name, f)) c.fail("one of " + enumNameList<E>() + ", got \"" + name + "\"");
  }
  static std::string print(const E& f) { return enumName(f); }
  static void refs(const E&, std::vector<GameObject*>&) {}
};

template <typename E>
struct FieldTraits<std::vector<E>> {
  static constexpr const char* typeName = "list";
  static void bind(std::vector<E>& f, const nlohmann::json& v, BindContext& c) {
    f.clear();
    detail::bindArray(v, c, [&](size_t, const nlohmann::json& e) {
      f.emplace_back();
      FieldTraits<E>::bind(f.back(), e, c);
    });
  }
  static std::string print(const std::vector<E>& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? ", " : "") + FieldTraits<E>::print(f[i]);
    return s;
  }
  static void refs(const std::vector<E>& f, std::vector<GameObject*>& out) {
    for (const E& e : f) FieldTraits<E>::refs(e, out);
  }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(Component&, const nlohmann::json&, BindContext&)> bind;
  std::function<std::string(const Component&)> print;
  // The objects this field refers to, in order (nullptr for a dead entry); empty for values.
  std::function<std::vector<GameObject*>(const Component&)> referencedObjects;
  bool isReference = false;
};

struct OperationInfo {
  std::string name;
  bool isPublic = true;  // only public operations may be wired to buttons
  std::function<void(Component&)> call;
};

// A class-wide variable (a shared flag): zero at app start, surviving scene loads.
struct SharedFlagInfo {
  std::string name;
  std::function<std::string()> print;
  // Sets from console text; throws std::invalid_argument with the expected form.
  std::function<void(const std::string&)> set;
  std::function<void()> reset;
};

class ClassInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  int executionOrder = 0;  // lower runs earlier in every per-frame pass; ties by creation
  bool guarded = false;    // failures in hooks and operations are swallowed (counted) silently
  // The per-frame hooks the class overrides (PerFrameHook bits), found when it is registered.
  uint8_t perFrameHooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  // True for a component of this class or of a class derived from it.
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<SharedFlagInfo> sharedFlags;
  // Whether this class is each kind components are looked up as (Component::as), by kind
  // number: -1 not asked yet, 0 no, 1 yes. Filled in as lookups ask; main thread only.
  mutable std::vector<int8_t> kinds;

  const FieldInfo* findField(const std::string& n) const;
  const OperationInfo* findOperation(const std::string& n) const;
  const SharedFlagInfo* findSharedFlag(const std::string& n) const;
  std::string fieldNames() const;      // "a, b, c" for error messages
  std::string operationNames() const;  // public and private
};

namespace detail {
template <typename V>
void setShared(V* var, const std::string& text);
template <>
void setShared<int32_t>(int32_t* var, const std::string& text);
template <>
void setShared<bool>(bool* var, const std::string& text);
template <>
void setShared<float>(float* var, const std::string& text);
}  // namespace detail

template <typename T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // `B` is T or a base class of T, so a derived class can list inherited fields.
  template <typename M, typename B>
  ClassBuilder& field(const char* name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<M>::typeName;
    f.bind = [member](Component& c, const nlohmann::json& v, BindContext& ctx) {
      FieldTraits<M>::bind(static_cast<T&>(c).*member, v, ctx);
    };
    f.print = [member](const Component& c) {
      return FieldTraits<M>::print(static_cast<const T&>(c).*member);
    };
    f.referencedObjects = [member](const Component& c) {
      std::vector<GameObject*> out;
      FieldTraits<M>::refs(static_cast<const T&>(c).*member, out);
      return out;
    };
    f.isReference = !std::is_arithmetic_v<M> && !std::is_same_v<M, std::string> &&
                    !std::is_same_v<M, Vec3> && !std::is_same_v<M, Vec2> &&
                    !std::is_same_v<M, Color> && !std::is_enum_v<M>;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A text field whose value must be one of `names()`: a set the engine defines in code and
  // that grows with it (the UI's pictures, the meshes), so no enum, but checked as the scene
  // loads all the same.
  template <typename B>
  ClassBuilder& choiceField(const char* name, std::string B::*member,
                            std::vector<std::string> (*names)()) {
    field(name, member);
    info_.fields.back().bind = [member, names](Component& c, const nlohmann::json& v,
                                               BindContext& ctx) {
      std::string& out = static_cast<T&>(c).*member;
      detail::bindString(out, v, ctx);
      detail::checkChoice(out, names(), ctx);
    };
    info_.fields.back().typeName = "choice";
    return *this;
  }

  template <typename B>
  ClassBuilder& operation(const char* name, void (B::*fn)()) {
    return addOp(name, fn, true);
  }
  // Callable by delayed calls and callback lists, never by a button.
  template <typename B>
  ClassBuilder& privateOperation(const char* name, void (B::*fn)()) {
    return addOp(name, fn, false);
  }

  // A class-wide shared flag of integer, boolean or float type, or a Ref (printed as a path).
  template <typename V>
  ClassBuilder& shared(const char* name, V* var) {
    SharedFlagInfo s;
    s.name = name;
    s.print = [var] { return FieldTraits<V>::print(*var); };
    s.reset = [var] { *var = V{}; };
    if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, bool> ||
                  std::is_same_v<V, float>) {
      s.set = [var](const std::string& text) { detail::setShared<V>(var, text); };
    } else {
      s.set = [name = std::string(name)](const std::string&) {
        throw std::invalid_argument(name + " is a reference and cannot be set from a script");
      };
    }
    info_.sharedFlags.push_back(std::move(s));
    return *this;
  }

  ClassBuilder& executionOrder(int order) {
    info_.executionOrder = order;
    return *this;
  }
  ClassBuilder& guarded() {
    info_.guarded = true;
    return *this;
  }

 private:
  template <typename B>
  ClassBuilder& addOp(const char* name, void (B::*fn)(), bool isPublic) {
    static_assert(std::is_base_of_v<B, T>);
    info_.operations.push_back(
        {name, isPublic, [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ClassInfo& info_;
};

// The table of component classes one World can create, by name and by C++ type.
class ClassRegistry {
 public:
  // Adds class T under `name`; T must have `static void reflect(ClassBuilder<T>&)`.
  template <typename T>
  ClassInfo& add(const std::string& name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    info->perFrameHooks = detail::HookDetector<T>::hooks();
    ClassBuilder<T> builder(*info);
    T::reflect(builder);
    return insert(std::move(info));
  }

  const ClassInfo* find(const std::string& name) const;
  const ClassInfo* find(std::type_index type) const;
  template <typename T>
  const ClassInfo& of() const {
    return require(std::type_index(typeid(T)));
  }
  const ClassInfo& require(std::type_index type) const;  // throws std::logic_error
  const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
  // Sets every shared flag of every class to zero: the state at app start.
  void resetSharedFlags() const;

 private:
  ClassInfo& insert(std::unique_ptr<ClassInfo> info);
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<std::string, ClassInfo*> byName_;
  std::unordered_map<std::type_index, ClassInfo*> byType_;
};

}  // namespace engine
