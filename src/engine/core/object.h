// Engine objects and live references to them.
//
// Every scene object and every component is an Object with an ObjectId: a slot index plus a
// generation. The zero id is null. When an object is destroyed its slot's generation moves on,
// so every id and Ref that named it tests false from then on, and using such a Ref throws a
// DeadReferenceError that says whether the reference was never set or its object was
// destroyed. Ids are unique across every World in the process, so tests may keep several.
//
// Only the engine's main thread touches objects; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const ObjectId&) const = default;
};

class Object;

// Thrown when a null or dead reference is used. Guarded operations catch it (see Component::guard and World::callOperation).
class DeadReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace registry {
ObjectId allocate(Object* object);
void release(ObjectId id);
// nullptr when null or dead. Every live reference is checked through it, many times a frame,
// so it is inline.
inline Object* lookup(ObjectId id);
// True when `id` was once allocated (so a failed lookup means "destroyed", not "never set").
bool wasAllocated(ObjectId id);

namespace detail {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 0;
};
// Every slot handed out, by index (index 0 is never handed out, so ObjectId{} stays null): a
// view of the registry's own list, updated whenever that grows. Constant-initialised, so it
// is there before any object is made.
struct SlotTable {
  const Slot* data = nullptr;
  size_t size = 0;
};
inline constinit SlotTable slotTable;
}  // namespace detail

inline Object* lookup(ObjectId id) {
  const detail::SlotTable& t = detail::slotTable;
  if (id.index == 0 || id.index >= t.size) return nullptr;
  const detail::Slot& slot = t.data[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}
}  // namespace registry

class Object {
 public:
  Object() : id_(registry::allocate(this)) {}
  virtual ~Object() { registry::release(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

// A live reference: tests false when never set or when its object has been destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).id()) {}
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.id()) {}

  // Builds a Ref from an id already known to name a T (the engine's reflection uses this).
  static Ref fromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  ObjectId id() const { return id_; }
  T* get() const { return static_cast<T*>(registry::lookup(id_)); }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &checked(); }
  T& operator*() const { return checked(); }
  // The object, or a DeadReferenceError naming how the reference died.
  T& checked() const {
    if (T* p = get()) return *p;
    throw DeadReferenceError(!id_ ? "reference was never set" : "referenced object was destroyed");
  }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  void reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
