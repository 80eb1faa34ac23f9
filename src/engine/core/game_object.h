// Scene objects: a name, a tag, a shown/hidden flag, a place in the hierarchy, a transform and
// a list of components. Objects are created and owned by a World; destroying one (queued until
// the frame's destruction point) destroys its children too.
//
// Transform: local position, rotation and scale relative to the parent; world position and
// rotation are derived (see docs/conventions.md for axes). Setting a world value sets the
// local one that produces it under the current parent. The world values are worked out when
// first asked for and kept until a local transform at or above the object changes, so reading
// them is cheap; transformStamp() tells a caller that keeps its own copy when to look again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class ClassInfo;
class World;

class GameObject : public Object {
 public:
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // "Untagged" unless the scene says otherwise.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // The setting (data/themes/NAME.json) the part of the scene under this object is dressed in;
  // empty for almost every object. The game reads it; the engine only carries it.
  const std::string& theme() const { return theme_; }
  void setTheme(std::string theme) { theme_ = std::move(theme); }

  // Own flag.
  bool activeSelf() const { return activeSelf_; }
  // Shown in the hierarchy: own flag set and every parent shown.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Showing runs creation calls (the first time) and onEnable of the components that become
  // active; hiding runs onDisable and stops their routines.
  void setActive(bool active);
  bool destroying() const { return destroying_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Keeps the world position and rotation unless `keepWorld` is false.
  void setParent(GameObject* parent, bool keepWorld = true);
  GameObject* findChild(std::string_view name) const;
  GameObject& root();
  // Names from the root object down, joined by '/'.
  std::string path() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    transformChanged();
  }
  void setLocalRotation(Quat r) {
    localRotation_ = r.normalized();
    transformChanged();
  }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    transformChanged();
  }

  Vec3 position() const {
    if (worldStale_) refreshWorld();
    return worldPosition_;
  }
  void setPosition(Vec3 worldPosition);
  Quat rotation() const {
    if (worldStale_) refreshWorld();
    return worldRotation_;
  }
  void setRotation(Quat worldRotation);
  // Rotates about the object's own axes by Euler degrees (Z, then X, then Y).
  void rotate(Vec3 eulerDegrees) { rotate(Quat::euler(eulerDegrees)); }
  // The same by a turn worked out beforehand (one applied every frame need not be again).
  void rotate(Quat turn) { setLocalRotation(localRotation_ * turn); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  // Scale of the object in the world (product of the local scales up the hierarchy).
  Vec3 lossyScale() const;
  const Mat4& localToWorld() const {
    if (worldStale_) refreshWorld();
    return localToWorld_;
  }
  // The inverse of localToWorld(), kept the same way.
  const Mat4& worldToLocal() const;
  // Changes whenever the world transform may have changed (this object's local transform or
  // one above it was set, or it moved to another parent): a copy of the world pose taken
  // together with the stamp is current for as long as the stamp stays the same.
  uint64_t transformStamp() const { return transformStamp_; }
  // Watching: while at least one watcher is registered, the first change of this object's world
  // transform after it was last taken puts the object on its World's list of moved objects
  // (World::takeMovedObjects), so a system that mirrors poses (the physics) visits only what
  // moved instead of comparing every object each step. Starting to watch puts it on the list.
  void watchTransform();
  void unwatchTransform();

  // The first component of class T (or derived from it), or nullptr.
  template <typename T>
  T* findComponent() const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (T* t = c->as<T>()) return t;
    return nullptr;
  }
  // The first component of class T, or throws MissingComponentError naming the object.
  template <typename T>
  T& component() const {
    if (T* t = findComponent<T>()) return *t;
    throwMissing(typeid(T));
  }
  Component* findComponent(const ClassInfo& cls) const;
  template <typename T>
  T& addComponent() {
    return static_cast<T&>(addComponent(classInfoFor(typeid(T))));
  }
  Component& addComponent(const ClassInfo& cls);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  GameObject(World& world, std::string name);
  const ClassInfo& classInfoFor(std::type_index type) const;
  [[noreturn]] void throwMissing(std::type_index type) const;
  void propagateActivation(bool wasActive);
  // Marks the world transforms of this object and everything under it out of date. An object
  // marked so has everything under it marked too (a world transform is only worked out after
  // its parent's), so the walk stops at the first one already marked.
  void transformChanged();
  void refreshWorld() const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string theme_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ here and on every parent
  bool destroying_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  // The world transform, derived from the local ones; valid while !worldStale_.
  mutable bool worldStale_ = true;
  mutable Mat4 localToWorld_;
  mutable bool inverseStale_ = true;
  mutable Mat4 worldToLocal_;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  uint64_t transformStamp_ = 0;
  int transformWatchers_ = 0;
  bool onMovedList_ = false;
};

}  // namespace engine
