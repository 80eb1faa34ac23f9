// The replay viewer's scrub bar: a horizontal bar (its UiRect) whose `fill` image shows how far
// the playback has got, with a marker for every moment worth finding again: each contact with
// an object tagged `hitTag` and each entry into a trigger tagged `cornerTag`, at its time along
// the bar. A pointer pressed or dragged on the bar seeks the playback there. The markers are
// child objects it makes when a playback starts and removes when another starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace engine {

struct Recording;

class ReplayScrubBar : public Component {
 public:
  Ref<Image> fill;                     // a horizontal fill image over the bar
  std::string hitTag = "Hit";          // contacts with objects of this tag get a marker
  std::string cornerTag = "ParkingCorner";  // entries into triggers of this tag get one
  Color hitColor{0.9f, 0.22f, 0.2f, 1};
  Color cornerColor{0.3f, 0.85f, 0.4f, 1};
  float markerWidth = 6;  // reference pixels

  // The markers for `recording`: seconds into it and whether each is a hit (else a corner).
  struct Marker {
    float seconds;
    bool hit;
  };
  std::vector<Marker> markersOf(const Recording& recording) const;
  size_t markerCount() const { return markers_.size(); }

  static void reflect(ClassBuilder<ReplayScrubBar>& c);

 private:
  void update() override;
  void rebuildMarkers(const Recording& recording);

  std::vector<Ref<GameObject>> markers_;
  uint64_t shownFor_ = 0;  // which playback the markers are for
  int dragging_ = -1;      // the pointer seeking, -1 when none
};

}  // namespace engine
