// The World: one running game. It owns the scene objects, the scene manager, game time,
// delayed calls, routines, the preference store, the log and the platform services, and it
// runs the frame.
//
// The frame (runFrame), in this order:
//   1. time advances by the frame's unscaled length; systems' frameStarted (input, ad events);
//   2. start pass: start() of every component that is active and enabled and has not started,
//      by execution order (all before any update);
//   3. physics: per fixed step of scaled time, fixedUpdate() then the systems' fixedStep (and
//      the poses moving objects are drawn between are noted); then the systems' afterPhysics,
//      which deliver the trigger and collision entries;
//   4. update pass, by execution order;
//   5. delayed calls and routine steps that have come due (game clock);
//   6. late update pass; systems' lateFrame;
//   7. drawing (systems' draw);
//   8. a requested scene change: every object not kept across scenes is destroyed, the named
//      scene is built and its objects' creation calls run (their start-up is next frame);
//   9. the destruction point: objects and components destroyed during the frame go;
//  10. the preference store's end of frame (a batch held since the frame before is written).
//
// Passes walk a snapshot of the components that existed when the pass began; components
// added during a pass wait for the next one, and destruction only happens at step 8/9, so the
// snapshot stays valid. A per-frame pass leaves out the components of classes known not to
// override its hook (see Component's hooks), and the start pass runs only in frames after a
// component became active and enabled. Everything runs on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/delayed_calls.h"
#include "engine/core/game_object.h"
#include "engine/core/game_time.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/motion_smoothing.h"
#include "engine/core/preferences.h"
#include "engine/core/reflection.h"
#include "engine/core/services.h"

namespace engine {

class Routine;
class World;

// Where scenes come from (engine/scene implements it over data/scenes/*.json).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool hasScene(const std::string& name) const = 0;
  // Builds the scene's objects into `world`; throws std::runtime_error with a message naming
  // the file, the object and what was expected.
  virtual void build(World& world, const std::string& name) = 0;
};

// A piece of the engine that takes part in every frame (physics, rendering, audio, ads).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void frameStarted(World&) {}
  virtual void fixedStep(World&, float /*seconds*/) {}
  virtual void afterPhysics(World&) {}
  virtual void lateFrame(World&) {}
  virtual void draw(World&) {}
  // Runs right after a scene change has built the new scene's objects.
  virtual void sceneLoaded(World&) {}
};

// A run-wide object that a package above the core owns (the vehicle's steering switches, the
// player's settings) and reaches with X::of(world). It lives as long as the World and, unlike
// a WorldSystem, takes no part in the frame, so it costs nothing per frame.
class WorldService {
 public:
  virtual ~WorldService() = default;
};

class World {
 public:
  // Building a World leaves the classes' shared flags as they are: more than one World may
  // live in a run (the data check builds scratch ones), and the flags belong to the run. The
  // app resets them once at start (ClassRegistry::resetSharedFlags), as tests do per fixture.
  explicit World(const ClassRegistry& classes);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const ClassRegistry& classes() const { return classes_; }

  // --- Objects ---
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Queues `object` and its children for destruction at the frame's destruction point; from
  // now on they get no hook calls.
  void destroy(GameObject& object);
  void destroy(Component& component);
  // Keeps the root of `object` alive across scene loads.
  void keepAcrossScenes(GameObject& object);
  bool keptAcrossScenes(const GameObject& object) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // The object at "A/B/C" (names from a root object), or nullptr.
  GameObject* findPath(std::string_view path) const;
  // Every object, depth first, roots in creation order (the "scene order").
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  // The watched objects (GameObject::watchTransform) whose world transform changed since the
  // last call, each once, in the order they first moved; the list is emptied. The caller reads
  // each one's pose, which is what lets the next change list it again.
  void takeMovedObjects(std::vector<GameObject*>& into);
  // The list as it stands, left in place.
  const std::vector<GameObject*>& movedObjects() const { return moved_; }
  // Moves on whenever the hierarchy's shape changes: an object made, reparented, queued for
  // destruction or freed, a component added, queued for destruction or freed. Whatever keeps
  // pointers found by walking the hierarchy (a UI piece's rectangles) looks them up again
  // once it has moved on; nothing else (poses, fields, activation) moves it.
  uint64_t structureVersion() const { return structureVersion_; }

  // --- Scenes ---
  void setSceneSource(std::unique_ptr<SceneSource> source);
  SceneSource* sceneSource() const { return sceneSource_.get(); }
  // Replaces the current scene with the named one at the end of the current frame.
  void loadScene(const std::string& name);
  // Builds the named scene at once, replacing the current one (first frame, tests). Throws on
  // an unknown or broken scene; a broken scene leaves nothing of itself behind.
  void buildSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  const std::string& pendingScene() const { return pendingScene_; }
  // The message of the last scene that failed to load (empty when none has).
  const std::string& lastSceneError() const { return lastSceneError_; }
  // Objects created between these two calls get their creation calls at endBuild, after the
  // scene file has bound every field.
  void beginBuild();
  void endBuild();
  // True while a scene's objects get their creation calls (inside endBuild).
  bool creatingScene() const { return creatingScene_; }

  // --- The frame ---
  void runFrame(float unscaledSeconds);
  // True while runFrame runs (a tap handled in the frame), false between frames (a script's).
  bool inFrame() const { return inFrame_; }
  // Why the game is suspended. Each owner sets and clears only its own reason, so one owner
  // cannot resume a game that another still holds (an ad closed while the app is in the
  // background stays suspended until it comes back).
  enum class Suspension : uint8_t {
    FullScreenAd = 1,  // the ad stand-in, while an interstitial or video covers the screen
    Background = 2,    // the platform, while the app is in the background or minimised
    Redraw = 4,        // the platform, while it draws the present state again (screenshots)
  };
  // While suspended for any reason a frame runs only the systems' frameStarted and draw: no
  // game time passes and no component is called.
  void setSuspended(Suspension reason, bool on);
  bool suspended() const { return suspendedBy_ != 0; }
  bool suspended(Suspension reason) const;

  GameTime& time() { return time_; }
  const GameTime& time() const { return time_; }
  DelayedCalls& delayedCalls() { return delayedCalls_; }
  // Where moving objects are drawn between physics steps (the frame keeps it up to date).
  MotionSmoothing& motion() { return motion_; }
  const MotionSmoothing& motion() const { return motion_; }
  size_t runningRoutines() const { return routines_.size(); }

  // --- Operations by name, events and failures ---
  // Runs `op` on `target` under the class's guard policy.
  void callOperation(Component& target, const OperationInfo& op);
  // Runs each call of a press list, in order (a player's tap on a button). An entry whose
  // target or class is gone is logged as an error and skipped.
  void runCalls(const std::vector<OperationCall>& calls);
  // Hears of every press list before it runs (a recording of the run notes the player's
  // presses). Observers stay for the World's lifetime.
  void addPressObserver(std::function<void(const std::vector<OperationCall>&)> observer) {
    pressObservers_.push_back(std::move(observer));
  }
  // Delivers a trigger entry / collision entry to the active components of `receiver` now.
  void deliverTrigger(GameObject& receiver, const TriggerContact& contact);
  void deliverCollision(GameObject& receiver, const Collision& collision);
  // Reports a failure caught inside a hook or operation of `cls`: counted and silent for a
  // guarded class (shown in a verbose run), logged as an error otherwise.
  void reportFailure(const ClassInfo* cls, const std::string& where, const std::string& message);
  // Counts a failure that a guard swallowed on purpose.
  void countSwallowed(const std::string& where, const std::string& message);
  int swallowedFailures() const { return swallowed_; }
  // Receives a line for every swallowed failure (the app sets it for --verbose).
  void setVerboseSink(std::function<void(const std::string&)> sink) {
    verboseSink_ = std::move(sink);
  }

  // --- Routines ---
  void startRoutine(Component& owner, std::shared_ptr<Routine> routine);
  void stopRoutines(Component& owner);

  // --- Services ---
  Log& log() { return log_; }
  Preferences& prefs() { return *prefs_; }
  void setPreferences(std::unique_ptr<Preferences> prefs) { prefs_ = std::move(prefs); }
  DeviceServices& device() { return *device_; }
  void setDevice(std::unique_ptr<DeviceServices> device) { device_ = std::move(device); }
  AudioControl& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioControl> audio) { audio_ = std::move(audio); }
  // This frame's input (the platform fills it at the start of each frame).
  InputState& input() { return input_; }

  // Systems take part in every frame in the order added; the World owns them.
  template <typename T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    foundSystems_.clear();  // a type not found before may be found now
    return ref;
  }
  // The World's T, created on first use (T derives from WorldService and is default
  // constructible).
  template <typename T>
  T& service() {
    static_assert(std::is_base_of_v<WorldService, T>);
    const std::type_info* type = &typeid(T);
    for (const auto& [knownType, s] : services_)
      if (knownType == type) return static_cast<T&>(*s);
    services_.emplace_back(type, std::make_unique<T>());
    return static_cast<T&>(*services_.back().second);
  }

  // The first system that is a T, or nullptr. Components reach run-wide services this way
  // every frame (X::of(world)), and ask for ones a run may not have (the window's UI input in
  // a headless run), so the answer, found or not, is remembered by type until a system is
  // added.
  template <typename T>
  T* findSystem() const {
    const std::type_info* type = &typeid(T);
    for (const auto& [knownType, system] : foundSystems_)
      if (knownType == type) return static_cast<T*>(system);
    T* found = nullptr;
    for (const auto& s : systems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    foundSystems_.emplace_back(type, found);
    return found;
  }

 private:
  friend class GameObject;
  friend class Component;

  void registerComponent(Component& c);
  void noteMoved(GameObject& object);
  void activated(Component& c);  // awake/onEnable as needed
  void deactivated(Component& c);
  template <typename F>
  void callHook(Component& c, const char* what, F&& fn);
  void sortComponents();
  // The snapshot of the start pass: every component.
  void takeSnapshot();
  // The snapshot of a per-frame pass: the components whose class has the per-frame hook `hook`
  // (a PerFrameHook bit). It is the hook's own list, read in place: the list is made again
  // only here, when components have come or gone since, so what a pass adds or destroys
  // leaves the list it walks as it was.
  const std::vector<Component*>& hookSnapshot(uint8_t hook);
  void flushDestroyed();
  void destroyNow(GameObject& object);
  // Leaves a hole where `c` was in components_, closed at the end of flushDestroyed.
  void forget(Component& c);
  void changeScene();
  void runRoutinesDue();
  void markDestroying(GameObject& object);
  template <typename F>
  void forEachSystem(F&& fn);

  const ClassRegistry& classes_;
  GameTime time_;
  MotionSmoothing motion_;
  DelayedCalls delayedCalls_;
  Log log_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<DeviceServices> device_;
  std::unique_ptr<AudioControl> audio_;
  InputState input_;
  std::unique_ptr<SceneSource> sceneSource_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::vector<std::pair<const std::type_info*, std::unique_ptr<WorldService>>> services_;
  // findSystem's answers: the system found for a type (as void*, cast back by findSystem<T>),
  // or nullptr for none; a handful of entries, compared by the address of the type's typeid.
  mutable std::vector<std::pair<const std::type_info*, void*>> foundSystems_;

  // Before objects_, so it outlives them (a watched object leaves it when it goes).
  std::vector<GameObject*> moved_;  // watched objects that moved (takeMovedObjects)
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  // Sorted by (execution order, creation) when !unsorted_; each component knows its place
  // (Component::slotInWorld_). Only while flushDestroyed runs does it hold holes (nullptr).
  std::vector<Component*> components_;
  bool holes_ = false;
  std::vector<Component*> snapshot_;
  bool unsorted_ = false;
  // components_ of the classes that override fixedUpdate, update, lateUpdate (in that order);
  // rebuilt when components come or go.
  std::vector<Component*> hookLists_[3];
  bool hookListsStale_ = true;
  uint64_t hookListsMade_ = 0;  // how many times they have been
  // The components of each hook list a pass would call (started, active and enabled), with
  // their places in it, as they stood at activity_ `activity` and list `lists`. Most of a
  // scene's components are on objects not shown (the levels not played), and looking at each
  // of them in every pass, scattered as they are in memory, cost more than the calls.
  struct CalledList {
    std::vector<std::pair<Component*, size_t>> entries;
    uint64_t activity = ~uint64_t{0};
    uint64_t lists = ~uint64_t{0};
  };
  CalledList called_[3];
  // Moved on by whatever may change which components a pass calls: an object shown or hidden,
  // a component enabled, disabled, destroyed or started.
  uint64_t activity_ = 0;
  void activityChanged() { ++activity_; }
  bool mayStart_ = false;  // a component became active and enabled since the last start pass
  uint64_t nextSequence_ = 1;
  std::vector<ObjectId> destroyQueue_;  // objects and components
  bool building_ = false;
  bool creatingScene_ = false;
  std::vector<ObjectId> built_;
  uint8_t suspendedBy_ = 0;  // Suspension bits
  uint64_t structureVersion_ = 0;
  bool inFrame_ = false;

  std::string sceneName_;
  std::string pendingScene_;
  std::string lastSceneError_;

  struct RunningRoutine {
    ObjectId owner;
    std::shared_ptr<Routine> routine;
    double resumeAt;
    bool finished;
  };
  std::vector<RunningRoutine> routines_;

  int swallowed_ = 0;
  std::function<void(const std::string&)> verboseSink_;
  std::vector<std::function<void(const std::vector<OperationCall>&)>> pressObservers_;
};

// Finds the component of `cls`'s class on `object`, or throws MissingComponentError.
Component& requireComponent(GameObject& object, const ClassInfo& cls);

}  // namespace engine
