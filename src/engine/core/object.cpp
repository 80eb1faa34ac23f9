#include "engine/core/object.h"

#include <vector>

namespace engine::registry {
namespace {

using detail::Slot;

// Never destroyed, so an object that goes while the program exits still finds its slot.
std::vector<Slot>& slots() {
  static auto* s = new std::vector<Slot>(1);  // index 0, never handed out
  return *s;
}
std::vector<uint32_t>& freeList() {
  static std::vector<uint32_t> f;
  return f;
}

}  // namespace

ObjectId allocate(Object* object) {
  auto& s = slots();
  uint32_t index;
  if (!freeList().empty()) {
    index = freeList().back();
    freeList().pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
    detail::slotTable = {s.data(), s.size()};
  }
  Slot& slot = s[index];
  slot.generation += 1;
  if (slot.generation == 0) slot.generation = 1;  // wrapped: zero stays reserved for null
  slot.object = object;
  return {index, slot.generation};
}

void release(ObjectId id) {
  auto& s = slots();
  if (id.index == 0 || id.index >= s.size()) return;
  Slot& slot = s[id.index];
  if (slot.generation != id.generation) return;
  slot.object = nullptr;
  freeList().push_back(id.index);
}

bool wasAllocated(ObjectId id) {
  return static_cast<bool>(id);
}

}  // namespace engine::registry
