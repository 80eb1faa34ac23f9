/*
 * Moves the live objects of a scene along a recording and puts them back afterwards. start()
 * resolves the recorded paths into `shown_`, which holds both the objects and the state to return
 * to. lateFrame() and seek() change `time_` and call show(), which writes the sampled poses;
 * stop() walks the same list to undo them. The game's clock stands still meanwhile, so progress
 * comes from unscaled time.
 */
#include "engine/replay/replay_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/follow_camera.h"

namespace engine {
namespace {

constexpr float kOrbitRadius = 9;           // metres from the car
constexpr float kOrbitHeight = 4;           // metres above it
constexpr float kOrbitTurnRate = 0.35f;     // radians per second of real time
constexpr float kOrbitLookHeight = 0.8f;    // metres above the car's origin

}  // namespace

// Creates the player on first use and sets `world_`, which start() and stop() dereference without
// a check.
ReplayPlayer& ReplayPlayer::of(World& world) {
  if (auto* p = world.findSystem<ReplayPlayer>()) return *p;
  auto& p = world.addSystem(std::make_unique<ReplayPlayer>());
  p.world_ = &world;
  return p;
}

bool ReplayPlayer::start(const Recording& recording) {
  // Tested before anything changes, so a refused start leaves a running playback alone.
  if (recording.snapshots.empty()) return false;
  // Gives the game its state back before it is saved again below; otherwise the viewer's poses and
  // its time scale of 0 would be kept as the ones to restore.
  if (playing_) stop();
  World& w = *world_;
  recording_ = recording;
  shown_.clear();
  for (uint32_t i = 0; i < recording_.bodies.size(); ++i) {
    GameObject* o = w.findPath(recording_.bodies[i]);
    // A path that finds nothing is skipped. `index` still refers to the recording's own table, so
    // gaps in `shown_` do no harm.
    if (!o) continue;
    Rigidbody* rb = o->findComponent<Rigidbody>();
    Shown s{i, rb, o, {o->position(), o->rotation(), {}, {}}, {}, {}};
    if (rb) {
      s.velocityBefore = rb->velocity();
      s.spinBefore = rb->angularVelocity();
    }
    shown_.push_back(s);
  }
  camera_ = Ref<FollowCamera>();
  GameObject* car = w.findPath(recording_.car);
  w.forEachObject([&](GameObject& o) {
    if (camera_) return;
    if (auto* cam = o.findComponent<FollowCamera>(); cam && cam->target.get() == car)
      camera_ = cam;
  });
  timeScaleBefore_ = w.time().timeScale();
  w.time().setTimeScale(0);
  // Set before setView() and show(), since setView() touches the camera only while playing. The
  // view chosen in an earlier playback is applied again.
  playing_ = true;
  ++playbacks_;
  paused_ = false;
  time_ = 0;
  orbitAngle_ = 0;
  setView(view_);
  show();
  return true;
}

void ReplayPlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  for (const Shown& s : shown_) {
    if (Rigidbody* rb = s.body.get())
      rb->setState(s.before.position, s.before.rotation, s.velocityBefore, s.spinBefore);
    else if (GameObject* o = s.object.get()) {
      o->setPosition(s.before.position);
      o->setRotation(s.before.rotation);
    }
  }
  shown_.clear();
  if (FollowCamera* cam = camera_.get()) cam->setEnabled(true);
  world_->time().setTimeScale(timeScaleBefore_);
  // Called last, when poses, camera and time scale are already back and playing() is false.
  if (onStopped) onStopped();
}

bool ReplayPlayer::setSpeed(float speed) {
  for (float s : kSpeeds)
    if (s == speed) {
      speed_ = speed;
      return true;
    }
  return false;
}

void ReplayPlayer::nextSpeed() {
  const auto* it = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed_);
  speed_ = (it == std::end(kSpeeds) || it + 1 == std::end(kSpeeds)) ? kSpeeds[0] : *(it + 1);
}

void ReplayPlayer::seek(float seconds) {
  // Without a playback this only sets the time, which start() resets to 0.
  time_ = std::clamp(seconds, 0.0f, duration());
  if (playing_) show();
}

void ReplayPlayer::setView(View view) {
  view_ = view;
  if (!playing_) return;
  if (FollowCamera* cam = camera_.get()) cam->setEnabled(view_ == View::Chase);
}

void ReplayPlayer::show() {
  for (const Shown& s : shown_) {
    std::optional<BodyState> st = sampleBody(recording_, s.index, time_);
    if (!st) continue;
    if (Rigidbody* rb = s.body.get())
      rb->setState(st->position, st->rotation, Vec3::zero(), Vec3::zero());
    else if (GameObject* o = s.object.get()) {
      o->setPosition(st->position);
      o->setRotation(st->rotation);
    }
  }
  if (view_ != View::Orbit || shown_.empty()) return;
  // ReplaySystem tracks the car ahead of the other bodies, so the first entry is taken as the car.
  GameObject* car = shown_.front().object.get();
  FollowCamera* cam = camera_.get();
  if (!car || !cam) return;
  const Vec3 focus = car->position() + Vec3{0, kOrbitLookHeight, 0};
  // At angle 0 the eye is 4 m above the car and 9 m along +z; a quarter turn later it is 9 m along
  // +x.
  const Vec3 eye = car->position() + Vec3{std::sin(orbitAngle_) * kOrbitRadius, kOrbitHeight,
                                          std::cos(orbitAngle_) * kOrbitRadius};
  cam->gameObject().setPosition(eye);
  cam->gameObject().setRotation(Quat::lookRotation(focus - eye));
}

void ReplayPlayer::lateFrame(World& world) {
  if (!playing_) return;
  const float dt = world.time().unscaledDeltaTime();
  // A pause stops the time but not the orbit. At speed 4 a 0.02-second frame advances the playback
  // by 0.08 seconds.
  if (!paused_) time_ = std::min(time_ + dt * speed_, duration());
  orbitAngle_ = std::fmod(orbitAngle_ + dt * kOrbitTurnRate, 6.2831853f);
  show();
}

void ReplayPlayer::sceneLoaded(World&) {
  // The bodies went with the old scene; nothing is left to give back.
  playing_ = false;
  shown_.clear();
}

}  // namespace engine
