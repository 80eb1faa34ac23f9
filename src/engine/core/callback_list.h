// An ordered list of handlers, each a (target object, operation name) pair with the function
// to call. Adding appends; removing deletes the last entry equal to the given one (same target
// and same operation), so a handler made afresh for the same pair removes the one added
// earlier. Invoking calls the handlers present when the invocation began, in the order they
// were added: a handler may remove itself or change other lists while the list is invoked.
// A handler whose target has been destroyed is skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct Handler {
  ObjectId target;
  std::string operation;
  std::function<void()> call;

  // A handler calling `method` on `object` under the name `operation`.
  template <typename T>
  static Handler of(T& object, std::string operation, void (T::*method)()) {
    T* p = &object;
    return {static_cast<Object&>(object).id(), std::move(operation),
            [p, method] { (p->*method)(); }};
  }
  bool sameAs(const Handler& o) const { return target == o.target && operation == o.operation; }
};

class CallbackList {
 public:
  void add(Handler h) { handlers_.push_back(std::move(h)); }
  // Removes the last entry equal to `h`; returns false when none was.
  bool remove(const Handler& h) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->sameAs(h)) {
        handlers_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }
  bool contains(const Handler& h) const {
    for (const Handler& e : handlers_)
      if (e.sameAs(h)) return true;
    return false;
  }
  void clear() { handlers_.clear(); }

  void invoke() const {
    // Walk a snapshot: handlers may edit this list while it runs.
    std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) {
      if (h.target && !registry::lookup(h.target)) continue;
      h.call();
    }
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace engine
