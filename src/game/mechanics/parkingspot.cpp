#include "game/mechanics/parkingspot.h"

#include <limits>

#include "engine/core/world.h"
#include "game/editor/custom_play.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/corners.h"
#include "game/state/keys.h"

namespace game {

void parkingspot::reflect(engine::ClassBuilder<parkingspot>& c) {
  c.field("printtex", &parkingspot::printtex)
      .field("parking", &parkingspot::parking)
      .privateOperation("texoff", &parkingspot::texoff);
}

void parkingspot::start() {
  parked = false;
  temp = 0;
}

void parkingspot::update() {
  if (P1::parking1 && P2::parking2 && P3::parking3 && P4::parking4) parked = true;

  // Corner 3 before corner 1: the car is going into the bay the wrong way.
  if (P3::parking3 && !P1::parking1) {
    invoke("texoff", kWarningSeconds);
    printtex->text.clear();
    printtex->text = "Please park your car properly";
  }
  if (!parked) return;

  printtex->text.clear();
  engine::Image& bar = *parking;
  if (bar.fillAmount() < 1.0f) {
    bar.setFillAmount(bar.fillAmount() + world().time().deltaTime() * kFillPerSecond);
  } else {
    gamemanag::levelcomplete = 1;
    world().time().setTimeScale(0);
    if (CustomPlay::of(world()).active()) {
      // A custom level pays nothing: the game's cash is earned on its own ten levels.
      world().log().info("LevelCompleteeeeeeeeeeeeeeeeeeeeeeeee");
      P1::parking1 = P2::parking2 = P3::parking3 = P4::parking4 = false;
      parked = false;
      return;
    }
    // The reward and the level controller's completion mark (written in this frame or the
    // next) reach the file together: the controller releases the hold.
    world().prefs().hold();
    int32_t score = world().prefs().getInt(keys::kScore);
    // Saturate rather than wrap: the cash must never turn negative.
    temp = score > std::numeric_limits<int32_t>::max() - kReward
               ? std::numeric_limits<int32_t>::max()
               : score + kReward;
    world().prefs().setInt(keys::kScore, temp);
    world().log().info("LevelCompleteeeeeeeeeeeeeeeeeeeeeeeee");
    P1::parking1 = false;
    P2::parking2 = false;
    P3::parking3 = false;
    P4::parking4 = false;
    parked = false;
  }
  parked = false;
}

void parkingspot::texoff() {
  printtex->text.clear();
}

}  // namespace game
