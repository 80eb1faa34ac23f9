// Timed routines: a sequence of steps with waits of scaled game time between them.
//
// A Routine is a small object that runs one step at a time; World::startRoutine runs its
// first step at once, inside the caller, and each later step from the main loop (the frame's
// delayed-call pass) once the wait its previous step asked for has elapsed. A routine stops
// for good when it finishes, when stop() is called, when its owner component is destroyed or
// its owner's object is hidden.
#pragma once

#include <optional>
#include <stdexcept>

namespace engine {

class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Routine {
 public:
  virtual ~Routine() = default;
  // Runs the next step. Returns the wait in scaled seconds before the following step, or
  // nullopt when the routine has finished.
  virtual std::optional<float> step() = 0;
  // Marks the routine stopped; a stopped routine runs no further step.
  virtual void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  // Rewinding to the start is not supported by default.
  virtual void reset() { throw NotSupportedError("this routine cannot be rewound"); }

 private:
  bool stopped_ = false;
};

}  // namespace engine
