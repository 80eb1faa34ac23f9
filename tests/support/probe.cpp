/*
 * Names the probes' fields and operations for the engine's reflection and registers the three
 * classes, whose hooks log to one journal shared across the process.
 */
#include "support/probe.h"

namespace testing_support {

// Nothing here empties the journal, so entries from an earlier test stay until a caller clears
// them.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void Probe::reflect(engine::ClassBuilder<Probe>& c) {
  c.field("label", &Probe::label)
      .field("other", &Probe::other)
      .field("counter", &Probe::counter)
      .field("onStartHide", &Probe::onStartHide)
      .operation("ping", &Probe::ping)
      .operation("count", &Probe::count)
      .operation("fail", &Probe::fail);
}

void Probe::start() {
  // Noted before the hide, so "start" precedes any hook the hide sets off; a path that finds
  // nothing is ignored.
  note("start");
  if (!onStartHide.empty())
    if (auto* o = world().findPath(onStartHide)) o->setActive(false);
}

void EarlyProbe::reflect(engine::ClassBuilder<EarlyProbe>& c) {
  c.field("label", &EarlyProbe::label)
      .field("other", &EarlyProbe::other)
      .operation("ping", &EarlyProbe::ping)
      .executionOrder(-10);
}

void GuardedProbe::reflect(engine::ClassBuilder<GuardedProbe>& c) {
  c.field("missing", &GuardedProbe::missing)
      .field("steps", &GuardedProbe::steps)
      .operation("twoSteps", &GuardedProbe::twoSteps)
      .guarded();
}

void registerProbes(engine::ClassRegistry& r) {
  r.add<Probe>("Probe");
  r.add<EarlyProbe>("EarlyProbe");
  r.add<GuardedProbe>("GuardedProbe");
}

}  // namespace testing_support
