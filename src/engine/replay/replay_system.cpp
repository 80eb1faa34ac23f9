/*
 * Records an attempt, rewinds it while it runs, and can drive one from an earlier recording.
 * beginAttempt() lists the bodies and components to follow and hooks the car's commands. Then
 * frameStarted() notes the frame and moves the rewind, fixedStep() saves a moment in a ring or
 * reapplies the rewound one, and lateFrame() closes the frame. The ring serves rewinding only;
 * `rec_` collects the lasting recording, including the frames spent rewinding.
 */
#include "engine/replay/replay_system.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_controller.h"

namespace engine {
namespace {

// Adding 0.5 rounds to the nearest step: a quotient of 499.99998 gives 500, where plain truncation
// would give 499.
constexpr size_t kHistorySteps =
    static_cast<size_t>(ReplaySystem::kRewindSeconds / GameTime::kFixedStep + 0.5f);

bool samePose(const BodyState& a, const BodyState& b) {
  return a.position == b.position && a.rotation == b.rotation;
}

}  // namespace

ReplaySystem& ReplaySystem::of(World& world) {
  if (auto* r = world.findSystem<ReplaySystem>()) return *r;
  PhysicsWorld& physics = PhysicsWorld::of(world);  // steps before this system looks
  auto& r = world.addSystem(std::make_unique<ReplaySystem>());
  r.attach(world);
  // The observer keeps a reference to the system and stays registered between attempts, hence the
  // test for a running one.
  physics.addEntryObserver([&r](const PhysicsWorld::EntryReport& e) {
    if (!r.recording_ || !r.carObject_) return;
    GameObject* car = r.carObject_.get();
    // Colliders may sit on children, so both sides are traced to the object with the body; an
    // object without one stands for itself.
    auto bodyOf = [](GameObject* o) {
      GameObject* b = bodyObjectOf(*o);
      return b ? b : o;
    };
    RecordedEvent ev;
    // Physics counts steps for the whole world: with a base of 1000, an entry at step 1012 is
    // recorded as step 12.
    ev.step = static_cast<uint32_t>(e.step - r.stepBase_);
    GameObject* other = nullptr;
    if (e.trigger) {
      // For a trigger the first object is the zone and the second the visitor, so only one side
      // can be the car. A contact may name the car on either side.
      if (bodyOf(e.second) != car) return;
      ev.kind = RecordedEvent::Kind::Trigger;
      other = e.first;
    } else {
      ev.kind = RecordedEvent::Kind::Contact;
      if (bodyOf(e.first) == car)
        other = bodyOf(e.second);
      else if (bodyOf(e.second) == car)
        other = bodyOf(e.first);
      else
        return;
    }
    ev.object = other->path();
    ev.tag = other->tag();
    r.rec_.events.push_back(std::move(ev));
  });
  return r;
}

void ReplaySystem::addRewindable(std::type_index type,
                                 std::function<void(Component&, std::vector<float>&)> save,
                                 std::function<void(Component&, const std::vector<float>&)> load) {
  // Registering a type again replaces its functions in place, so the indexes held in `components_`
  // stay valid.
  for (Rewindable& r : rewindables_)
    if (r.type == type) {
      r.save = std::move(save);
      r.load = std::move(load);
      return;
    }
  rewindables_.push_back({type, std::move(save), std::move(load)});
}

void ReplaySystem::attach(World& world) {
  world_ = &world;
  addRewindable<Animator>(
      [](Animator& a, std::vector<float>& into) { into.push_back(a.elapsed()); },
      [](Animator& a, const std::vector<float>& v) {
        if (!v.empty()) a.setElapsed(v[0]);
      });
  world.addPressObserver([this](const std::vector<OperationCall>& calls) { onPress(calls); });
}

// --- Recording ---

void ReplaySystem::beginAttempt(GameObject& car,
                                std::vector<std::pair<std::string, std::string>> setup) {
  // A running attempt is cut off as if abandoned: its listeners hear nothing, and the old car
  // loses its command filter.
  if (recording_) stop();
  World& w = *world_;
  rec_ = Recording{};
  rec_.scene = w.sceneName();
  rec_.setup = std::move(setup);
  rec_.car = car.path();
  rec_.phase = w.time().frameStartPhase();
  // This is the attempt's first frame: it began before the attempt did.
  rec_.frames.push_back({w.time().unscaledDeltaTime(), false});
  stepBase_ = PhysicsWorld::of(w).stepsTaken();
  clockBase_ = rec_.phase.clock;
  // The attempt begins inside a frame, so presses during the rest of it belong to frame 0.
  inFrame_ = true;
  feedCommand_ = 0;
  // Going back N steps takes N + 1 moments, as the present one counts too.
  ring_.assign(kHistorySteps + 1, Moment{});
  ringHead_ = ringCount_ = 0;
  rewinding_ = false;
  scriptHeld_ = buttonHeld_ = false;

  // The car first, then every other body of the scene, shown or not (a level's group may be
  // shown later in this frame); in scene order, so two runs agree.
  bodies_.clear();
  components_.clear();
  inWorld_.clear();
  ++inWorldList_;  // the list is of bodies no longer tracked: listed anew at the first capture
  // A value the real count will not have, which forces the first listing.
  inWorldCount_ = ~uint64_t{0};
  carObject_ = &car;
  car_ = car.findComponent<CarController>();
  // stop() and takeSnapshot() treat entry 0 as the car, so the car needs a Rigidbody and must be
  // added before the loop.
  if (auto* rb = car.findComponent<Rigidbody>()) bodies_.push_back({rb, car.path(), -1, {}});
  w.forEachObject([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* rb = c->as<Rigidbody>(); rb && &o != &car)
        bodies_.push_back({rb, o.path(), -1, {}});
      // Compares the exact type, so a class derived from a registered one is not picked up. Types
      // must be registered before the attempt begins.
      for (size_t k = 0; k < rewindables_.size(); ++k)
        if (std::type_index(typeid(*c)) == rewindables_[k].type)
          components_.push_back({c.get(), k});
    }
  });
  if (CarController* cc = car_.get())
    cc->commandFilter = [this](const DriveCommand& asked) { return filter(asked); };
  recording_ = true;
}

void ReplaySystem::finishAttempt(const std::string& outcome) {
  if (!recording_) return;
  rec_.outcome = outcome;
  // Step, time and the closing snapshot are taken before stop(). The snapshot includes resting
  // bodies, unless this step already has one.
  rec_.outcomeStep = stepsSinceBegin();
  rec_.outcomeSeconds = attemptSeconds();
  takeSnapshot(true);
  stop();
  // Iterates over a copy, so a listener may add another without invalidating the loop.
  for (const auto& listener : std::vector(finishedListeners_)) listener(rec_);
}

void ReplaySystem::abandonAttempt() {
  if (recording_) stop();
}

// Ends recording, rewinding and feeding together, and frees the ring. `rec_` is kept, completed
// with its step count and the car's final state.
void ReplaySystem::stop() {
  rec_.steps = stepsSinceBegin();
  if (Rigidbody* rb = bodies_.empty() ? nullptr : bodies_.front().body.get())
    rec_.finalCar = stateOf(*rb);
  if (CarController* cc = car_.get()) cc->commandFilter = nullptr;
  recording_ = false;
  rewinding_ = false;
  feeding_ = false;
  inFrame_ = false;
  ring_.clear();
  ringHead_ = ringCount_ = 0;
}

float ReplaySystem::attemptSeconds() const {
  return world_ ? static_cast<float>(world_->time().clock() - clockBase_) : 0.0f;
}

uint32_t ReplaySystem::stepsSinceBegin() const {
  return static_cast<uint32_t>(PhysicsWorld::of(*world_).stepsTaken() - stepBase_);
}

// Ending an attempt drops the feed, and beginAttempt() ends a running one. A feed meant for a new
// attempt must therefore be set after the old one has ended.
void ReplaySystem::feed(Recording recording) {
  feed_ = std::move(recording);
  feeding_ = true;
  feedCommand_ = 0;
}

DriveCommand ReplaySystem::filter(const DriveCommand& asked) {
  DriveCommand c = asked;
  // The feed outranks the rewind because recorded commands are those the car received, with the
  // neutral ones of a rewind among them. Each call uses up one command; after the last the car
  // gets a neutral one.
  if (feeding_)
    c = feedCommand_ < feed_.commands.size() ? feed_.commands[feedCommand_++] : DriveCommand{};
  else if (rewinding_)
    c = DriveCommand{};
  if (recording_) rec_.commands.push_back(c);
  return c;
}

void ReplaySystem::onPress(const std::vector<OperationCall>& calls) {
  if (!recording_) return;
  // Taps are handled as a frame starts, before this system has noted the frame.
  const auto frame = static_cast<uint32_t>(inFrame_ ? rec_.frames.size() - 1 : rec_.frames.size());
  const bool during = world_->inFrame();
  for (const OperationCall& call : calls) {
    GameObject* target = call.target.get();
    if (!target) continue;
    rec_.presses.push_back({frame, during, target->path(), call.className, call.operation});
  }
}

void ReplaySystem::runFedPresses(uint32_t frame) {
  for (const RecordedPress& p : feed_.presses) {
    // Only presses made inside a frame are run here; the others are passed over.
    if (p.frame != frame || !p.inFrame) continue;
    if (GameObject* target = world_->findPath(p.target))
      world_->runCalls({OperationCall{target, p.className, p.operation}});
  }
}

BodyState ReplaySystem::stateOf(const Rigidbody& body) const {
  const GameObject& o = body.gameObject();
  return {o.position(), o.rotation(), body.velocity(), body.angularVelocity()};
}

void ReplaySystem::takeSnapshot(bool always) {
  Snapshot s;
  s.step = stepsSinceBegin();
  // At most one snapshot per step, even when finishAttempt() falls on a step that already has one.
  if (!rec_.snapshots.empty() && rec_.snapshots.back().step == s.step) return;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    TrackedBody& t = bodies_[i];
    Rigidbody* rb = t.body.get();
    if (!rb || !rb->inWorld()) continue;
    BodyState st = stateOf(*rb);
    // Bodies at rest since their last snapshot are left out; the car (first) never is.
    if (i > 0 && !always && t.lastSnapshot && samePose(*t.lastSnapshot, st)) continue;
    // A body joins the recording's table when it first appears in a snapshot, so bodies that never
    // enter the world take no space there.
    if (t.snapshotIndex < 0) {
      t.snapshotIndex = static_cast<int>(rec_.bodies.size());
      rec_.bodies.push_back(t.path);
    }
    t.lastSnapshot = st;
    s.bodies.emplace_back(static_cast<uint32_t>(t.snapshotIndex), st);
  }
  if (!s.bodies.empty()) rec_.snapshots.push_back(std::move(s));
}

// With room left the next slot is used; once full, the oldest is handed out and the head moves on.
// In a full ring of 4 with head 0, slot 0 is reused and slot 1 becomes the oldest. The slot still
// holds its old contents, which capture() must overwrite.
ReplaySystem::Moment& ReplaySystem::nextMoment() {
  if (ringCount_ < ring_.size()) return ring_[(ringHead_ + ringCount_++) % ring_.size()];
  Moment& oldest = ring_[ringHead_];
  ringHead_ = (ringHead_ + 1) % ring_.size();
  return oldest;
}

void ReplaySystem::listBodiesInWorld() {
  const uint64_t count = PhysicsWorld::of(*world_).bodiesEnteredOrLeft();
  // An unchanged count means the list still holds, which spares most steps a walk over all tracked
  // bodies.
  if (count == inWorldCount_) return;
  inWorldCount_ = count;
  ++inWorldList_;
  inWorld_.clear();
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (const Rigidbody* rb = bodies_[i].body.get(); rb && rb->inWorld()) inWorld_.push_back(i);
}

// Most of a level's bodies are out of the world (the groups not shown): a moment captured with
// the same list of bodies in the world as this one already has them cleared.
void ReplaySystem::capture(Moment& m) {
  listBodiesInWorld();
  if (m.inWorldList != inWorldList_ || m.bodies.size() != bodies_.size()) {
    m.bodies.assign(bodies_.size(), std::nullopt);
    m.inWorldList = inWorldList_;
  }
  for (size_t i : inWorld_) {
    if (const Rigidbody* rb = bodies_[i].body.get())
      m.bodies[i] = stateOf(*rb);
    else
      m.bodies[i].reset();
  }
  m.components.resize(components_.size());
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].component.get();
    auto& [enabled, state] = m.components[i];
    // A destroyed component is stored as disabled with no values, so the entries stay in line with
    // `components_`.
    enabled = c && c->enabled();
    state.clear();
    if (c) rewindables_[components_[i].kind].save(*c, state);
  }
}

// The cursor counts steps from the oldest moment and may be fractional. At 12.25 bodies are placed
// a quarter of the way from moment 12 to 13, while components, which cannot be blended, take
// moment 12 whole. At the newest moment both ends are the same.
void ReplaySystem::restore(float cursor, bool withVelocity) {
  if (ringCount_ == 0) return;
  const float last = static_cast<float>(ringCount_ - 1);
  cursor = std::clamp(cursor, 0.0f, last);
  const auto i0 = static_cast<size_t>(std::floor(cursor));
  const size_t i1 = std::min(i0 + 1, ringCount_ - 1);
  const float u = cursor - static_cast<float>(i0);
  const Moment& a = moment(i0);
  const Moment& b = moment(i1);
  // Components first: an animator places its object, and a body under it is then put where
  // it was in the world.
  const Moment& nearest = u < 0.5f ? a : b;
  for (size_t k = 0; k < components_.size() && k < nearest.components.size(); ++k) {
    Component* c = components_[k].component.get();
    if (!c) continue;
    const auto& [enabled, state] = nearest.components[k];
    if (c->enabled() != enabled) c->setEnabled(enabled);
    rewindables_[components_[k].kind].load(*c, state);
  }
  for (size_t k = 0; k < bodies_.size() && k < a.bodies.size(); ++k) {
    Rigidbody* rb = bodies_[k].body.get();
    const auto& sa = a.bodies[k];
    const auto& sb = k < b.bodies.size() ? b.bodies[k] : sa;
    // A body that was out of the world at the earlier moment has no state to return to and is left
    // as it is.
    if (!rb || !rb->inWorld() || !sa) continue;
    BodyState s = *sa;
    if (sb && u > 0) {
      s.position = lerp(sa->position, sb->position, u);
      s.rotation = slerp(sa->rotation, sb->rotation, u);
    }
    // While the rewind is held, a velocity would carry the body away from the pose shown.
    if (!withVelocity) s.velocity = s.angularVelocity = Vec3::zero();
    const BodyState now = stateOf(*rb);
    if (samePose(now, s) && now.velocity == s.velocity &&
        now.angularVelocity == s.angularVelocity)
      continue;  // asleep where it was: leave it asleep
    rb->setState(s.position, s.rotation, s.velocity, s.angularVelocity);
  }
}

// --- Rewind ---

bool ReplaySystem::canRewind() const {
  // Needs two moments, as the newest is the present itself.
  return recording_ && world_ && world_->time().timeScale() > 0 && ringCount_ > 1;
}

float ReplaySystem::rewindAvailable() const {
  if (!canRewind()) return 0;
  const float at = rewinding_ ? cursor_ : static_cast<float>(ringCount_ - 1);
  return at * GameTime::kFixedStep;
}

float ReplaySystem::rewoundSeconds() const {
  return rewinding_ ? (cursorStart_ - cursor_) * GameTime::kFixedStep : 0.0f;
}

// --- The frame ---

void ReplaySystem::frameStarted(World& world) {
  if (!recording_ || world.suspended()) return;
  const size_t frame = rec_.frames.size();
  if (feeding_) runFedPresses(static_cast<uint32_t>(frame));
  bool held;
  if (feeding_)
    held = frame < feed_.frames.size() && feed_.frames[frame].rewinding;
  else
    held = world.input().action(Action::Rewind).held || buttonHeld_ || scriptHeld_;
  buttonHeld_ = false;  // the button renews it in every frame it is held
  // A rewind under way may continue where a new one could not start.
  held = held && (rewinding_ || canRewind());
  const float dt = world.time().unscaledDeltaTime();
  // Stores whether the frame really rewound, not whether the button was down; a feed reads this
  // same flag.
  rec_.frames.push_back({dt, held});
  if (held) {
    if (!rewinding_) {
      rewinding_ = true;
      cursor_ = cursorStart_ = static_cast<float>(ringCount_ - 1);
    }
    // A frame as long as two fixed steps moves the cursor back by two, down to the oldest moment
    // at 0.
    cursor_ = std::max(0.0f, cursor_ - dt / GameTime::kFixedStep);
    restore(cursor_, false);
  } else if (rewinding_) {
    // Let go: play on from the step shown, with its velocities; what came after it is gone.
    rewinding_ = false;
    // Rounds to a whole step, since play resumes from a captured state: from 7.4 moment 7 is
    // restored and moments 0 to 7 are kept.
    const auto at = static_cast<size_t>(std::lround(cursor_));
    restore(static_cast<float>(at), true);
    ringCount_ = std::min(ringCount_, at + 1);
  }
  inFrame_ = true;
}

void ReplaySystem::fixedStep(World&, float) {
  if (!recording_) return;
  if (rewinding_) {
    // Physics goes on stepping during a rewind, so the pose is put back after each step. The ring
    // is not written, which keeps the moments being rewound intact.
    restore(cursor_, false);
  } else {
    capture(nextMoment());
  }
  // The step just taken is already counted, so the first step of an attempt gets a snapshot.
  if (stepsSinceBegin() % Recording::kSnapshotSteps == 1) takeSnapshot(false);
}

void ReplaySystem::lateFrame(World&) {
  // Puts the rewound pose back once more after the components' updates, which may have moved
  // things.
  if (rewinding_) restore(cursor_, false);
  // From here until the next frameStarted(), presses count towards the coming frame.
  inFrame_ = false;
}

void ReplaySystem::sceneLoaded(World&) {
  abandonAttempt();
}

}  // namespace engine
