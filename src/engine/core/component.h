// Components: the behaviour attached to scene objects.
//
// A component class derives from Component, overrides the hooks it needs and declares its
// fields and operations in `static void reflect(ClassBuilder<T>&)` (reflection.h). The World
// calls the hooks; each hook runs inside the engine's guard, so a failure (a dead reference,
// an index out of range) ends that call only. For classes declared guarded() the failure is
// silent (counted, shown by --verbose); for the others it is logged as an error.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/physics_events.h"

namespace engine {

class ClassInfo;
class GameObject;
class Routine;
class World;

class MissingComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T>
struct HookDetector;
// A small number for each C++ type components are looked up as (Component::as), handed out on
// the first lookup; it indexes each class's remembered answers.
int nextComponentKind();
template <typename T>
int componentKindOf() {
  static const int kind = nextComponentKind();
  return kind;
}
}  // namespace detail

// The per-frame hooks a component class overrides, as bits (see Component's hooks).
enum PerFrameHook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *object_; }
  World& world() const { return *world_; }
  const ClassInfo& classInfo() const { return *class_; }
  const std::string& className() const;

  // A disabled component gets no per-frame calls; enabling runs onEnable.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool destroying() const { return destroying_; }

  // This component as a T (its own class or one it derives from), or nullptr: what a
  // dynamic_cast says, worked out once per component class and T and remembered in the class
  // (ClassInfo), so looking components up by type every frame costs no walk of the type tree.
  template <typename T>
  T* as() {
    return isKind<T>() ? static_cast<T*>(this) : nullptr;
  }
  template <typename T>
  const T* as() const {
    return isKind<T>() ? static_cast<const T*>(this) : nullptr;
  }

  // Calls this component's operation `name` (public or private) after `seconds` of scaled
  // game time. Throws std::invalid_argument when the class has no such operation.
  void invoke(const std::string& name, float seconds);
  // Starts a timed routine owned by this component; its first step runs now.
  void startRoutine(std::shared_ptr<Routine> routine);
  void stopAllRoutines();

  // Runs `fn`; a failure inside it ends `fn` only and is swallowed (counted, shown in a
  // verbose run). Returns whether `fn` ran to its end.
  template <typename F>
  bool guard(const char* what, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      swallow(what, e.what());
    } catch (...) {
      swallow(what, "unknown failure");
    }
    return false;
  }

 protected:
  Component() = default;

  // Hooks, with the frame step that runs each (see World::runFrame). All default to nothing.
  // Which of the three per-frame hooks a class overrides is found when the class is
  // registered (ClassRegistry::add), at compile time: the World's per-frame passes call only
  // the components of classes that have the pass's hook, so a class pays nothing for the
  // passes it leaves out. An override may call the base class's version; it changes nothing.

  // Creation: when the object is first shown in the hierarchy (at once for an object built
  // shown; after a scene's objects are all built and bound). Runs once.
  virtual void awake() {}
  // Each time the component becomes active and enabled, right after awake the first time.
  virtual void onEnable() {}
  // Each time it stops being active and enabled (hidden, disabled or being destroyed).
  virtual void onDisable() {}
  // Start-up: once, in the start pass of the first frame in which it is active and enabled,
  // before its first update. All starts of a frame run before any update, by execution order.
  virtual void start() {}
  // Physics pass: once per fixed step of scaled time, before the physics world steps.
  virtual void fixedUpdate() {}
  // Per-frame pass, by execution order.
  virtual void update() {}
  // Late pass: after every update and the delayed calls of the frame.
  virtual void lateUpdate() {}
  // After the frame's physics steps: a collider entered this object's trigger volume.
  virtual void onTriggerEnter(const TriggerContact&) {}
  // After the frame's physics steps: contact with another collider began.
  virtual void onCollisionEnter(const Collision&) {}
  // At the frame's destruction point, before the object is gone. Runs once.
  virtual void onDestroy() {}

 private:
  friend class World;
  friend class GameObject;
  template <typename T>
  friend struct detail::HookDetector;
  void swallow(const char* what, const char* message);
  template <typename T>
  static bool isA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  template <typename T>
  bool isKind() const {
    static_assert(std::is_base_of_v<Component, T>);
    const auto kind = static_cast<size_t>(detail::componentKindOf<T>());
    if (kinds_ && kind < kinds_->size())
      if (const int8_t known = (*kinds_)[kind]; known >= 0) return known != 0;
    return learnKind(kind, &isA<T>);
  }
  // Asks `test` whether this component is of the kind `kind` and, when it has a class,
  // remembers the answer there.
  bool learnKind(size_t kind, bool (*test)(const Component&)) const;

  GameObject* object_ = nullptr;
  World* world_ = nullptr;
  const ClassInfo* class_ = nullptr;
  std::vector<int8_t>* kinds_ = nullptr;  // class_->kinds: what the class is known to be
  uint64_t sequence_ = 0;
  size_t slotInWorld_ = 0;  // where it stands in the World's list of components
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool started_ = false;
  bool destroying_ = false;
};

namespace detail {
// Finds at compile time which per-frame hooks T overrides. `&T::update` names Component's own
// hook unless T or a class between overrides it; an override declared private or protected
// cannot be named from here at all, which also means it exists.
template <typename T>
struct HookDetector {
  static_assert(std::is_base_of_v<Component, T>);
  static constexpr uint8_t hooks() {
    uint8_t bits = 0;
    if constexpr (!requires { &T::fixedUpdate; })
      bits |= kFixedUpdateHook;
    else if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
      bits |= kFixedUpdateHook;
    if constexpr (!requires { &T::update; })
      bits |= kUpdateHook;
    else if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
      bits |= kUpdateHook;
    if constexpr (!requires { &T::lateUpdate; })
      bits |= kLateUpdateHook;
    else if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
      bits |= kLateUpdateHook;
    return bits;
  }
};
}  // namespace detail

}  // namespace engine
