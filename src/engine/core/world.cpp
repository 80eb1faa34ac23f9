/*
 * Runs the frame and keeps the lifetimes of objects, components, scenes and routines. Components
 * enter through registerComponent, and their creation, enable and disable calls go through
 * activated and deactivated. Destruction has two halves: destroy marks and queues, flushDestroyed
 * frees, so pointers held by a running pass stay usable until the destruction point. Code outside
 * the World is called from here through callHook or a similar catch, so a failing hook does not
 * end the frame. Two counters, activity_ and hookListsMade_, tell the per-frame passes when their
 * remembered lists are out of date.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/routine.h"

namespace engine {
namespace {

// Used until the platform installs real services: nothing reachable, nothing opened.
class NullDevice : public DeviceServices {
 public:
  bool openUrl(const std::string&) override { return false; }
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  NetworkReachability networkReachability() override { return NetworkReachability::NotReachable; }
  void setNeverSleep(bool v) override { neverSleep_ = v; }
  bool neverSleep() const override { return neverSleep_; }
  bool setClipboardText(const std::string&) override { return false; }
  std::string clipboardText() override { return {}; }

 private:
  bool quit_ = false;
  bool neverSleep_ = false;
};

// Only remembers the switch, so what was set can be read back without any sound output.
class NullAudio : public AudioControl {
 public:
  void setPaused(bool p) override { paused_ = p; }
  bool paused() const override { return paused_; }

 private:
  bool paused_ = false;
};

}  // namespace

World::World(const ClassRegistry& classes)
    : classes_(classes),
      prefs_(std::make_unique<MemoryPreferences>()),
      device_(std::make_unique<NullDevice>()),
      audio_(std::make_unique<NullAudio>()) {}

// Walks a copy of the roots because onDisable hooks run inside destroy and may change the list.
// Objects go before the systems, so their last hooks can still reach a system; the remembered
// system pointers are dropped before what they point to.
World::~World() {
  for (GameObject* r : std::vector<GameObject*>(roots_)) destroy(*r);
  flushDestroyed();
  foundSystems_.clear();
  systems_.clear();
}

// A system may add another (a library added on first use) while the loop runs; walk by index
// over the systems present when it began.
template <typename F>
void World::forEachSystem(F&& fn) {
  for (size_t i = 0, n = systems_.size(); i < n; ++i) fn(*systems_[i]);
}

// --- Objects ---

GameObject& World::createObject(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& obj = *owned;
  // The map owns the object under its own address; roots_ and children_ hold plain pointers.
  // Erasing this entry in destroyNow is what frees it.
  objects_.emplace(&obj, std::move(owned));
  ++structureVersion_;
  if (parent) {
    obj.parent_ = parent;
    obj.activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(&obj);
  } else {
    roots_.push_back(&obj);
  }
  // Kept by id, not by pointer, so endBuild can tell when an object has gone in the meantime.
  if (building_) built_.push_back(obj.id());
  return obj;
}

// Marks the whole subtree at once. Moving activity_ on makes a pass that is under way stop
// trusting its list and check each remaining component.
void World::markDestroying(GameObject& object) {
  ++structureVersion_;
  activityChanged();
  object.destroying_ = true;
  for (auto& c : object.components_) c->destroying_ = true;
  for (GameObject* child : object.children_) markDestroying(*child);
}

// Gathers the enabled components of the subtree before marking it, then runs their onDisable.
// Marking comes before the hooks, so a hook that destroys the same object again returns at once.
// Only the top object is queued, since destroyNow takes the children along.
void World::destroy(GameObject& object) {
  if (object.destroying_) return;
  // onDisable runs now, while the object is still whole; onDestroy at the destruction point.
  std::vector<Component*> active;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_)
      if (c->enabledCalled_) active.push_back(c.get());
    for (GameObject* ch : o->children_) stack.push_back(ch);
  }
  markDestroying(object);
  for (Component* c : active) deactivated(*c);
  destroyQueue_.push_back(object.id());
}

void World::destroy(Component& component) {
  if (component.destroying_) return;
  ++structureVersion_;
  activityChanged();
  // Not read again after this point; it decides whether onDisable is due. A component that was
  // never enabled is queued without that call.
  bool wasEnabled = component.enabledCalled_;
  component.destroying_ = true;
  if (wasEnabled) deactivated(component);
  destroyQueue_.push_back(component.id());
}

void World::keepAcrossScenes(GameObject& object) {
  // The flag goes on the root because buildSceneNow looks at roots only when it clears the old
  // scene.
  object.root().persistent_ = true;
}

bool World::keptAcrossScenes(const GameObject& object) const {
  const GameObject* o = &object;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}

// Takes one name off the path per turn. For "A/B/C" the root "A" is found first, then `path`
// becomes "B/C" and "B" is looked up, then "C", where no slash is left and the loop ends. The
// first live root with the name is taken; a later root of the same name is not tried. An empty
// path gives nullptr.
GameObject* World::findPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  GameObject* cur = nullptr;
  for (GameObject* r : roots_)
    if (!r->destroying_ && r->name_ == first) {
      cur = r;
      break;
    }
  while (cur && slash != std::string_view::npos) {
    path = path.substr(slash + 1);
    slash = path.find('/');
    cur = cur->findChild(path.substr(0, slash));
  }
  return cur;
}

// Uses its own stack, filled in reverse so that the first child is popped first. An object being
// destroyed is skipped with its whole subtree. Children are read after `fn` has run, so those `fn`
// adds to the object are visited too.
void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->destroying_) continue;
    fn(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

// --- Component lifecycle ---

void World::registerComponent(Component& c) {
  // The number breaks ties in sortComponents, so components of equal execution order run in the
  // order they were added.
  c.sequence_ = nextSequence_++;
  c.slotInWorld_ = components_.size();
  components_.push_back(&c);
  unsorted_ = true;
  // During a build the creation calls are left to endBuild, and on a hidden object they wait until
  // it is shown.
  if (!building_ && c.object_->activeInHierarchy()) activated(c);
}

// Runs one piece of component code and turns whatever it throws into a report named "Class.hook",
// so the components after it still get their calls.
template <typename F>
void World::callHook(Component& c, const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    reportFailure(c.class_, c.class_->name + "." + what, e.what());
  } catch (...) {
    reportFailure(c.class_, c.class_->name + "." + what, "unknown failure");
  }
}

void World::activated(Component& c) {
  // While a scene is being built, creation calls wait for endBuild.
  if (c.destroying_ || building_) return;
  if (!c.awoken_) {
    // Set before the call, so an awake that hides and shows its own object does not run awake a
    // second time.
    c.awoken_ = true;
    callHook(c, "awake", [&] { c.awake(); });
  }
  // awake may have hidden the object or disabled the component.
  if (c.enabled_ && !c.enabledCalled_ && !c.destroying_ && c.object_->activeInHierarchy()) {
    c.enabledCalled_ = true;
    // Asks for a start pass; without it runFrame would skip the pass and start() would not come.
    if (!c.started_) mayStart_ = true;
    callHook(c, "onEnable", [&] { c.onEnable(); });
  }
}

// Stops the routines even when onEnable never ran. The flag is cleared before the hook, so
// onDisable comes once per onEnable even if the hook leads back here.
void World::deactivated(Component& c) {
  stopRoutines(c);
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  callHook(c, "onDisable", [&] { c.onDisable(); });
}

// Lower execution order first, then age: a component of order 0 added first comes after one of
// order -5 added second. The slots must be written again after the sort because forget finds a
// component by its slot.
void World::sortComponents() {
  if (!unsorted_) return;
  std::stable_sort(components_.begin(), components_.end(), [](Component* a, Component* b) {
    int oa = a->class_->executionOrder, ob = b->class_->executionOrder;
    return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
  });
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->slotInWorld_ = i;
  unsorted_ = false;
  hookListsStale_ = true;
}

// Copies the list, so components that a start() adds do not disturb the walk.
void World::takeSnapshot() {
  sortComponents();
  snapshot_.assign(components_.begin(), components_.end());
}

namespace {

constexpr uint8_t kHooks[3] = {kFixedUpdateHook, kUpdateHook, kLateUpdateHook};

// Where a per-frame hook's lists are kept: in the order of kHooks.
int hookIndex(uint8_t hook) {
  return hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : 2;
}

}  // namespace

// Remakes all three lists together when stale and counts it in hookListsMade_, by which each
// CalledList sees that its places refer to an older list.
const std::vector<Component*>& World::hookSnapshot(uint8_t hook) {
  sortComponents();
  if (hookListsStale_) {
    hookListsStale_ = false;
    ++hookListsMade_;
    for (int i = 0; i < 3; ++i) {
      hookLists_[i].clear();
      for (Component* c : components_)
        if (c->class_->perFrameHooks & kHooks[i]) hookLists_[i].push_back(c);
    }
  }
  return hookLists_[hookIndex(hook)];
}

void World::beginBuild() {
  building_ = true;
  built_.clear();
}

// Clears building_ first, because activated does nothing while it is set. The components are
// gathered as Refs before any call, since an awake may destroy some of them; each is checked again
// at its turn, as an earlier one may also have hidden its object.
void World::endBuild() {
  building_ = false;
  std::vector<ObjectId> built;
  built.swap(built_);
  // Creation calls in scene order, each object's components in their order.
  std::vector<Ref<Component>> comps;
  for (ObjectId id : built) {
    auto* o = static_cast<GameObject*>(registry::lookup(id));
    if (!o || o->destroying_ || !o->activeInHierarchy()) continue;
    for (auto& c : o->components_) comps.emplace_back(c.get());
  }
  creatingScene_ = true;
  for (auto& ref : comps)
    if (Component* c = ref.get(); c && c->object_->activeInHierarchy()) activated(*c);
  creatingScene_ = false;
}

// --- The frame ---

void World::setSuspended(Suspension reason, bool on) {
  const auto bit = static_cast<uint8_t>(reason);
  // One bit per reason: with FullScreenAd (1) and Background (2) both set the value is 3, and
  // clearing the ad leaves 2, so the game stays suspended.
  suspendedBy_ = on ? (suspendedBy_ | bit) : (suspendedBy_ & ~bit);
}

bool World::suspended(Suspension reason) const {
  return (suspendedBy_ & static_cast<uint8_t>(reason)) != 0;
}

void World::runFrame(float unscaledSeconds) {
  // Clears the flag on every way out of the frame, the early return for a suspended one included.
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(inFrame_);
  // Time is not advanced here, so delayed calls and routines come no closer to being due. The
  // flush still runs, so objects destroyed while suspended do not pile up.
  if (suspended()) {
    forEachSystem([&](WorldSystem& s) { s.frameStarted(*this); });
    forEachSystem([&](WorldSystem& s) { s.draw(*this); });
    flushDestroyed();
    return;
  }
  int steps = time_.advance(unscaledSeconds);
  forEachSystem([&](WorldSystem& s) { s.frameStarted(*this); });

  // 2. Start pass, when a component has become active and enabled since the last one.
  if (mayStart_) {
    // Cleared before the pass: a component enabled by some start() sets it again and gets its own
    // start in the next frame.
    mayStart_ = false;
    takeSnapshot();
    for (Component* c : snapshot_) {
      if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a start() that throws is not tried again. The change also has to
      // move activity_ on, as started_ decides who is in the called lists.
      c->started_ = true;
      activityChanged();
      callHook(*c, "start", [c] { c->start(); });
    }
  }

  // The per-frame passes call only the components whose class has the pass's hook, and of
  // those the ones started, active and enabled when each comes: those the pass's list says,
  // while no hook changes what is (then the rest are looked at one by one, as they come).
  auto pass = [this](uint8_t hook, const char* what, auto call) {
    const std::vector<Component*>& all = hookSnapshot(hook);
    CalledList& list = called_[hookIndex(hook)];
    // The remembered entries hold only while both counters match; otherwise they are picked again
    // from the hook's list.
    if (list.activity != activity_ || list.lists != hookListsMade_) {
      list.entries.clear();
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->started_ && all[i]->isActiveAndEnabled()) list.entries.emplace_back(all[i], i);
      list.activity = activity_;
      list.lists = hookListsMade_;
    }
    const uint64_t activity = activity_;
    size_t next = 0;  // in `all`, the first not yet passed
    // Takes the short list while activity_ stands still. Say the entries sit at places 0, 3 and 7
    // and the hook at 3 hides something: `next` is 4, the loop breaks, and the loop below checks
    // each component from place 4 on. One at place 1 that was enabled meanwhile waits for the next
    // pass.
    for (const auto& [c, at] : list.entries) {
      if (activity_ != activity) break;
      callHook(*c, what, [c = c, &call] { call(*c); });
      next = at + 1;
    }
    if (activity_ == activity) return;
    for (size_t i = next; i < all.size(); ++i) {
      Component* c = all[i];
      if (!c->started_ || !c->isActiveAndEnabled()) continue;
      callHook(*c, what, [c, &call] { call(*c); });
    }
  };

  // 3. Physics.
  motion_.beforeSteps();
  // A short frame may bring no step at all and a long one several; the step fraction is set after
  // them either way.
  for (int i = 0; i < steps; ++i) {
    pass(kFixedUpdateHook, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
    forEachSystem([&](WorldSystem& s) { s.fixedStep(*this, GameTime::kFixedStep); });
    motion_.stepped();
  }
  motion_.setStepFraction(time_.stepFraction());
  forEachSystem([&](WorldSystem& s) { s.afterPhysics(*this); });

  // 4. Update pass.
  pass(kUpdateHook, "update", [](Component& c) { c.update(); });

  // 5. Delayed calls and routines.
  delayedCalls_.runDue(time_.clock(),
                       [this](Component& c, const OperationInfo& op) { callOperation(c, op); });
  runRoutinesDue();

  // 6. Late update pass.
  pass(kLateUpdateHook, "lateUpdate", [](Component& c) { c.lateUpdate(); });
  forEachSystem([&](WorldSystem& s) { s.lateFrame(*this); });

  // 7. Drawing.
  forEachSystem([&](WorldSystem& s) { s.draw(*this); });

  // 8. Scene change; 9. destruction point.
  if (!pendingScene_.empty()) changeScene();
  flushDestroyed();
  prefs_->endOfFrame();
}

void World::loadScene(const std::string& name) {
  // A later request in the same frame replaces the earlier one, and an empty name means no
  // request.
  pendingScene_ = name;
}

void World::setSceneSource(std::unique_ptr<SceneSource> source) {
  sceneSource_ = std::move(source);
}

void World::changeScene() {
  std::string name;
  // Emptied before the build, so a loadScene made by the new scene's own creation calls is kept
  // for the next frame.
  name.swap(pendingScene_);
  // Checked before anything is destroyed, so an unknown name leaves the current scene running.
  if (!sceneSource_ || !sceneSource_->hasScene(name)) {
    lastSceneError_ = "no scene named '" + name + "'";
    log_.error("Cannot load scene '" + name + "': " + lastSceneError_);
    return;
  }
  try {
    buildSceneNow(name);
  } catch (const std::exception& e) {
    lastSceneError_ = e.what();
    log_.error("Cannot load scene '" + name + "': " + e.what());
  }
}

// Clears the old scene fully before the new one is built: roots not kept are destroyed and freed,
// then delayed calls whose owners are gone are dropped.
void World::buildSceneNow(const std::string& name) {
  if (!sceneSource_) throw std::runtime_error("no scene source is set");
  if (!sceneSource_->hasScene(name)) throw std::runtime_error("no scene named '" + name + "'");
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->persistent_) destroy(*r);
  flushDestroyed();
  delayedCalls_.purgeDead();
  beginBuild();
  try {
    sceneSource_->build(*this, name);
  } catch (...) {
    // Undoes a half-built scene. endBuild will not run, so the building state is reset by hand;
    // destroying the parentless objects takes their children along. The exception then goes on to
    // the caller.
    building_ = false;
    for (ObjectId id : built_)
      if (auto* o = static_cast<GameObject*>(registry::lookup(id)); o && !o->parent_) destroy(*o);
    built_.clear();
    flushDestroyed();
    sceneName_.clear();
    throw;
  }
  // Set before endBuild, so the creation calls already see the new scene's name.
  sceneName_ = name;
  endBuild();
  forEachSystem([&](WorldSystem& s) { s.sceneLoaded(*this); });
}

// Repeats until the queue stays empty, because an onDestroy may destroy more. Swapping the queue
// out keeps the walk apart from such additions. An id whose object already went with its parent is
// no longer found and is skipped.
void World::flushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<ObjectId> queue;
    queue.swap(destroyQueue_);
    for (ObjectId id : queue) {
      Object* obj = registry::lookup(id);
      if (!obj) continue;
      if (auto* go = dynamic_cast<GameObject*>(obj)) {
        destroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->awoken_) callHook(*c, "onDestroy", [c] { c->onDestroy(); });
        // Must come before the erase below, which frees the component and with it the slot that
        // forget reads.
        forget(*c);
        ++structureVersion_;
        auto& list = c->object_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      }
    }
  }
  // The components that went leave holes in the list; closing them in one pass keeps a scene
  // change from costing a walk of the whole list for every component destroyed.
  if (holes_) {
    holes_ = false;
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->slotInWorld_ = i;
  }
}

// Costs the same however long the list is. Marking the hook lists stale has them remade before the
// next pass, so they do not keep a freed component.
void World::forget(Component& c) {
  components_[c.slotInWorld_] = nullptr;
  holes_ = true;
  hookListsStale_ = true;
}

void World::noteMoved(GameObject& object) {
  // The flag keeps an object that moves many times from being listed twice; takeMovedObjects
  // clears it.
  if (object.onMovedList_) return;
  object.onMovedList_ = true;
  moved_.push_back(&object);
}

void World::takeMovedObjects(std::vector<GameObject*>& into) {
  into.clear();
  // Swapping hands the caller's emptied buffer back to moved_, so the two vectors take turns and
  // their memory is reused.
  into.swap(moved_);
  for (GameObject* o : into) o->onMovedList_ = false;
}

// Walks a copy of the children because each child takes itself out of its parent's list. All
// onDestroy calls come before any component is forgotten, so they can still see their siblings.
void World::destroyNow(GameObject& object) {
  // Children first, so each onDestroy still sees its parents.
  for (GameObject* child : std::vector<GameObject*>(object.children_)) destroyNow(*child);
  for (auto& c : object.components_)
    if (c->awoken_) {
      Component* p = c.get();
      callHook(*p, "onDestroy", [p] { p->onDestroy(); });
    }
  for (auto& c : object.components_) forget(*c);
  ++structureVersion_;
  if (object.parent_)
    std::erase(object.parent_->children_, &object);
  else
    std::erase(roots_, &object);
  // Frees the object, so `object` must not be used after this line.
  objects_.erase(&object);
}

// --- Operations, events, failures ---

void World::callOperation(Component& target, const OperationInfo& op) {
  callHook(target, op.name.c_str(), [&] { op.call(target); });
}

// Looks up each target only when its turn comes, so a call that destroys a later entry's target
// leads to a logged error for that entry and the rest still run. Observers get the whole list,
// entries that cannot run included.
void World::runCalls(const std::vector<OperationCall>& calls) {
  for (const auto& observer : pressObservers_) observer(calls);
  for (const OperationCall& call : calls) {
    GameObject* target = call.target.get();
    const ClassInfo* cls = classes_.find(call.className);
    Component* comp = target && cls ? target->findComponent(*cls) : nullptr;
    const OperationInfo* op = cls ? cls->findOperation(call.operation) : nullptr;
    if (!comp || !op) {
      log_.error("Press list entry " + call.className + "." + call.operation + " on '" +
                 (target ? target->path() : std::string("a destroyed object")) + "' cannot run: " +
                 (!target ? "the target is gone"
                  : !cls  ? "unknown class"
                  : !comp ? "the target has no such component"
                          : "no such operation"));
      continue;
    }
    callOperation(*comp, *op);
  }
}

// Collects Refs first because a hook may add or destroy components on the receiver. Each one is
// checked at its turn, so a component disabled by an earlier hook is passed over.
void World::deliverTrigger(GameObject& receiver, const TriggerContact& contact) {
  std::vector<Ref<Component>> comps;
  for (auto& c : receiver.components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.get(); c && c->awoken_ && c->isActiveAndEnabled())
      callHook(*c, "onTriggerEnter", [&] { c->onTriggerEnter(contact); });
}

void World::deliverCollision(GameObject& receiver, const Collision& collision) {
  std::vector<Ref<Component>> comps;
  for (auto& c : receiver.components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.get(); c && c->awoken_ && c->isActiveAndEnabled())
      callHook(*c, "onCollisionEnter", [&] { c->onCollisionEnter(collision); });
}

void World::reportFailure(const ClassInfo* cls, const std::string& where,
                          const std::string& message) {
  // Without a class there is no guard to apply, so the failure is logged.
  if (cls && cls->guarded) {
    countSwallowed(where, message);
    return;
  }
  log_.error(where + " failed: " + message);
}

void World::countSwallowed(const std::string& where, const std::string& message) {
  ++swallowed_;
  if (verboseSink_) verboseSink_("swallowed failure in " + where + ": " + message);
}

// --- Routines ---

void World::startRoutine(Component& owner, std::shared_ptr<Routine> routine) {
  if (!routine) return;
  if (owner.destroying_ || !owner.isActiveAndEnabled()) {
    // A hidden or dying owner cannot run routines.
    routine->stop();
    return;
  }
  std::optional<float> wait;
  bool ok = true;
  try {
    wait = routine->step();
  } catch (const std::exception& e) {
    ok = false;
    routine->stop();
    reportFailure(owner.class_, owner.class_->name + " routine", e.what());
  }
  if (!ok || !wait || routine->stopped()) return;
  routines_.push_back({owner.id(), std::move(routine), time_.clock() + *wait, false});
}

// Only stops them; the entries stay until runRoutinesDue removes them, so its indexes hold when a
// step leads here.
void World::stopRoutines(Component& owner) {
  for (auto& r : routines_)
    if (r.owner == owner.id()) r.routine->stop();
}

// Gives each due routine one step per frame at most, even after a wait of 0. The next time counts
// from now, not from when it was due: due at 2.0, stepped at 2.1 with a wait of 1, it resumes at
// 3.1.
void World::runRoutinesDue() {
  if (routines_.empty()) return;
  const double now = time_.clock();
  // Walk the routines that existed when the pass began; ones started meanwhile wait.
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine& r = routines_[i];
    if (r.finished || r.routine->stopped()) continue;
    auto* owner = static_cast<Component*>(registry::lookup(r.owner));
    if (!owner || owner->destroying_) {
      r.routine->stop();
      continue;
    }
    if (r.resumeAt > now) continue;
    std::shared_ptr<Routine> routine = r.routine;  // the vector may grow inside step()
    std::optional<float> wait;
    try {
      wait = routine->step();
    } catch (const std::exception& e) {
      reportFailure(owner->class_, owner->class_->name + " routine", e.what());
      routine->stop();
      continue;
    }
    if (!wait)
      routines_[i].finished = true;
    else
      routines_[i].resumeAt = now + *wait;
  }
  // Removal waits until the walk is over, since erasing earlier would shift the entries under the
  // index.
  std::erase_if(routines_,
                [](const RunningRoutine& r) { return r.finished || r.routine->stopped(); });
}

}  // namespace engine
