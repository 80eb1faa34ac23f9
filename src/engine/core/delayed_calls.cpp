/*
 * Keeps pending calls in a heap with the earliest due at the front and hands each due one to the
 * caller's runner. Targets are held by id and looked up when the call comes due, so a component
 * may be destroyed while its calls wait.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>

#include "engine/core/component.h"

namespace engine {

void DelayedCalls::schedule(Component& target, const OperationInfo& operation, double dueClock) {
  heap_.push_back({dueClock, nextSequence_++, target.id(), &operation});
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::runDue(double now, const Runner& run) {
  // Only calls that existed when the pass began may fire in it.
  const uint64_t boundary = nextSequence_;
  // Held aside until the loop ends: pushed back at once, an entry already due would return to the
  // front and the loop would not finish.
  std::vector<Entry> deferred;
  while (!heap_.empty() && heap_.front().due <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = heap_.back();
    heap_.pop_back();
    if (e.sequence >= boundary) {
      deferred.push_back(e);
      continue;
    }
    auto* target = static_cast<Component*>(registry::lookup(e.target));
    if (!target || target->destroying()) continue;
    run(*target, *e.operation);
  }
  for (const Entry& e : deferred) {
    heap_.push_back(e);
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
}

void DelayedCalls::purgeDead() {
  std::erase_if(heap_, [](const Entry& e) {
    auto* c = static_cast<Component*>(registry::lookup(e.target));
    return !c || c->destroying();
  });
  // Erasing from the middle breaks the heap order, so it is rebuilt.
  std::make_heap(heap_.begin(), heap_.end(), later);
}

size_t DelayedCalls::pendingFor(const Component& target) const {
  return static_cast<size_t>(std::count_if(
      heap_.begin(), heap_.end(), [&](const Entry& e) { return e.target == target.id(); }));
}

}  // namespace engine
