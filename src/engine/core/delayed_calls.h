// Delayed calls of a component's operation by name, due at a point of the game clock.
//
// A binary heap ordered by (due time, order of scheduling): scheduling and firing are
// O(log n), so tens of thousands pending (one per frame while the game is frozen) cost little.
// A call whose component has been destroyed is dropped when it comes due, and purgeDead()
// reclaims such entries in one sweep (the World runs it after each scene change).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
struct OperationInfo;

class DelayedCalls {
 public:
  using Runner = std::function<void(Component&, const OperationInfo&)>;

  void schedule(Component& target, const OperationInfo& operation, double dueClock);
  // Runs, in due order, every call due at or before `now` that was scheduled before this
  // pass began; calls scheduled while the pass runs wait for the next pass.
  void runDue(double now, const Runner& run);
  void purgeDead();
  size_t pending() const { return heap_.size(); }
  // Pending calls of one component (for tests and diagnostics).
  size_t pendingFor(const Component& target) const;

 private:
  struct Entry {
    double due;
    uint64_t sequence;
    ObjectId target;
    const OperationInfo* operation;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
  }
  std::vector<Entry> heap_;
  uint64_t nextSequence_ = 0;
};

}  // namespace engine
