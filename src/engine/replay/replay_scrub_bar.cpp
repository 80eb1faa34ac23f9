/*
 * Shows the playback's progress, marks recorded events on the bar and turns pointer drags into
 * seeks. Everything runs from update(), which does nothing while no replay plays. It first
 * rebuilds the markers if another playback has begun, then handles the pointers, then sets the
 * fill.
 */
#include "engine/replay/replay_scrub_bar.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/replay/recording.h"
#include "engine/replay/replay_player.h"

namespace engine {

void ReplayScrubBar::reflect(ClassBuilder<ReplayScrubBar>& c) {
  c.field("fill", &ReplayScrubBar::fill)
      .field("hitTag", &ReplayScrubBar::hitTag)
      .field("cornerTag", &ReplayScrubBar::cornerTag)
      .field("hitColor", &ReplayScrubBar::hitColor)
      .field("cornerColor", &ReplayScrubBar::cornerColor)
      .field("markerWidth", &ReplayScrubBar::markerWidth);
}

std::vector<ReplayScrubBar::Marker> ReplayScrubBar::markersOf(const Recording& r) const {
  std::vector<Marker> out;
  for (const RecordedEvent& e : r.events) {
    const bool hit = e.kind == RecordedEvent::Kind::Contact && e.tag == hitTag;
    const bool corner = e.kind == RecordedEvent::Kind::Trigger && e.tag == cornerTag;
    // Kind and tag must both match: a contact with an object tagged `cornerTag` gives no marker.
    if (hit || corner) out.push_back({static_cast<float>(e.step) * GameTime::kFixedStep, hit});
  }
  return out;
}

void ReplayScrubBar::rebuildMarkers(const Recording& recording) {
  for (const Ref<GameObject>& m : markers_)
    if (GameObject* o = m.get()) world().destroy(*o);
  markers_.clear();
  // At least one step, so that an empty recording does not divide by zero.
  const float duration = std::max(recording.duration(), GameTime::kFixedStep);
  for (const Marker& m : markersOf(recording)) {
    GameObject& o = world().createObject(m.hit ? "HitMarker" : "CornerMarker", &gameObject());
    auto& rect = o.addComponent<UiRect>();
    const float at = std::clamp(m.seconds / duration, 0.0f, 1.0f);
    // Both anchors share one x, so the marker stays at that fraction of the bar: 5 seconds into 20
    // gives 0.25.
    rect.anchorMin = {at, 0};
    rect.anchorMax = {at, 1};
    rect.size = {markerWidth, m.hit ? 14.0f : 8.0f};
    auto& image = o.addComponent<Image>();
    image.color = m.hit ? hitColor : cornerColor;
    image.shape = "rounded";
    image.cornerRadius = markerWidth / 2;
    markers_.push_back(&o);
  }
}

void ReplayScrubBar::update() {
  ReplayPlayer& player = ReplayPlayer::of(world());
  if (!player.playing()) return;
  // Playbacks count from 1 and `shownFor_` starts at 0, so the first one builds its markers too.
  // Starting the same recording again also rebuilds them.
  if (shownFor_ != player.playbackCount()) {
    shownFor_ = player.playbackCount();
    rebuildMarkers(player.recording());
  }
  const float duration = player.duration();
  // Seeking: a pointer that went down on the bar drags the playback until it is let go.
  UiBox box = layoutBox(gameObject(), canvasSizeOf(gameObject()));
  for (const Pointer& p : world().input().pointers) {
    // Only the press must be on the bar; afterwards the id is followed anywhere, and positions
    // past an end clamp to it. A later press by another pointer takes over.
    if (p.pressed && box.contains(p.position)) dragging_ = p.id;
    if (p.id != dragging_) continue;
    if (!p.down) {
      dragging_ = -1;
      continue;
    }
    const float at = box.w > 0 ? std::clamp((p.position.x - box.x) / box.w, 0.0f, 1.0f) : 0;
    player.seek(at * duration);
  }
  // A pointer can leave the list without being seen as up; forgetting it keeps a later pointer
  // with the same id from seeking.
  if (std::none_of(world().input().pointers.begin(), world().input().pointers.end(),
                   [&](const Pointer& p) { return p.id == dragging_; }))
    dragging_ = -1;
  // Read after the seeks, so the fill shows the new time in the same frame.
  if (Image* f = fill.get()) f->setFillAmount(duration > 0 ? player.time() / duration : 0);
}

}  // namespace engine
