/*
 * Keeps an object's place in the hierarchy, its active state, its pose and its components. The
 * local pose is the source; world matrices are cached, marked stale down the tree by
 * transformChanged() and rebuilt by refreshWorld() on demand. The active state is cached too, and
 * a change is written to the whole subtree before a component hears of it. Reparenting and adding
 * components raise the World's structure version, which makes a CachedLookup look again.
 */
#include "engine/core/game_object.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
  // The moved list holds plain pointers, so an entry left behind would dangle.
  if (onMovedList_) std::erase(world_->moved_, this);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  propagateActivation(was);
}

// `wasActive` is the state before the caller's change. Activating a child under a hidden parent
// gives false before and false now, so nothing is passed on.
void GameObject::propagateActivation(bool wasActive) {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == wasActive) return;
  // Collect the subtree first: hooks may reshape the hierarchy while they run.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o != this && !o->activeSelf_) continue;  // its part of the tree does not change
    subtree.push_back(o);
    // Pushed in reverse so that children are popped in their own order, each after its parent.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* o : subtree) o->activeInHierarchy_ = now;
  world_->activityChanged();
  if (destroying_) return;
  // Held as Refs because a hook may destroy components further down the list.
  std::vector<Ref<Component>> comps;
  for (GameObject* o : subtree)
    for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || c->destroying_) continue;
    if (now)
      world_->activated(*c);
    else
      world_->deactivated(*c);
  }
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Finding this object among the new parent's ancestors means the move would close a loop.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("cannot parent '" + name_ + "' under itself");
  // The pose must be read before the links change, while it still follows from the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  bool was = activeInHierarchy();
  auto& roots = world_->roots_;
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    std::erase(roots, this);
  }
  parent_ = parent;
  ++world_->structureVersion_;
  if (parent_)
    parent_->children_.push_back(this);
  else
    roots.push_back(this);
  transformChanged();
  // Position and rotation are restored; the local scale is left as it was, so the world scale may
  // change with the parent.
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  propagateActivation(was);
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name && !c->destroying_) return c;
  return nullptr;
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

void GameObject::watchTransform() {
  ++transformWatchers_;
  world_->noteMoved(*this);
}

void GameObject::unwatchTransform() {
  if (transformWatchers_ > 0 && --transformWatchers_ == 0 && onMovedList_) {
    onMovedList_ = false;
    std::erase(world_->moved_, this);
  }
}

// A watched object that is out of date has been put on the moved list since it last was not
// (its pose is read whenever it is taken off), so the early return below misses no move.
void GameObject::transformChanged() {
  if (transformWatchers_ > 0) world_->noteMoved(*this);
  // When this object is stale its descendants are too, since refreshing a child reads its parent's
  // pose first, so the walk can stop here.
  if (worldStale_) return;
  worldStale_ = true;
  ++transformStamp_;
  for (GameObject* c : children_) c->transformChanged();
}

void GameObject::refreshWorld() const {
  const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    const Mat4& up = parent_->localToWorld();
    localToWorld_ = up * local;
    worldPosition_ = up.transformPoint(localPosition_);
    worldRotation_ = (parent_->rotation() * localRotation_).normalized();
  } else {
    localToWorld_ = local;
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
  }
  worldStale_ = false;
  // The inverse waits until worldToLocal() asks for it.
  inverseStale_ = true;
}

const Mat4& GameObject::worldToLocal() const {
  if (worldStale_) refreshWorld();
  if (inverseStale_) {
    worldToLocal_ = localToWorld_.inverse();
    inverseStale_ = false;
  }
  return worldToLocal_;
}

void GameObject::setPosition(Vec3 p) {
  // With an unrotated, unscaled parent at (2, 0, 0), world (5, 0, 0) is stored as local (3, 0, 0).
  localPosition_ = parent_ ? parent_->worldToLocal().transformPoint(p) : p;
  transformChanged();
}

void GameObject::setRotation(Quat r) {
  // The conjugate stands in for the inverse, which holds for a unit quaternion.
  localRotation_ = parent_ ? (parent_->rotation().conjugate() * r).normalized() : r.normalized();
  transformChanged();
}

Vec3 GameObject::lossyScale() const {
  // Scales are combined up the chain without regard to rotation, so under a turned, unevenly
  // scaled parent the result can differ from what the world matrix does.
  return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

Component* GameObject::findComponent(const ClassInfo& cls) const {
  // Compares the exact class, so a component of a derived class is not found here.
  for (const auto& c : components_)
    if (!c->destroying_ && c->class_ == &cls) return c.get();
  return nullptr;
}

Component& GameObject::addComponent(const ClassInfo& cls) {
  std::unique_ptr<Component> c = cls.create();
  // These links are set before registerComponent() because the component reaches its object, World
  // and class through them.
  c->object_ = this;
  c->world_ = world_;
  c->class_ = &cls;
  c->kinds_ = &cls.kinds;
  Component& ref = *c;
  components_.push_back(std::move(c));
  ++world_->structureVersion_;
  world_->registerComponent(ref);
  return ref;
}

const ClassInfo& GameObject::classInfoFor(std::type_index type) const {
  return world_->classes().require(type);
}

void GameObject::throwMissing(std::type_index type) const {
  const ClassInfo* cls = world_->classes().find(type);
  throw MissingComponentError("object '" + path() + "' has no " +
                              (cls ? cls->name : std::string(type.name())) + " component");
}

Component& requireComponent(GameObject& object, const ClassInfo& cls) {
  if (Component* c = object.findComponent(cls)) return *c;
  throw MissingComponentError("object '" + object.path() + "' has no " + cls.name + " component");
}

}  // namespace engine
