// The names that cross screens: preference keys and scene names. Every component that reads
// or writes progress uses these, so a key is spelt in one place only.
//
// Shared flags (zero at app start, surviving scene loads) are public static members of the
// component classes that own them: gamemanag::levelcomplete, gamemanag::levelfailed,
// gerragecontrol::carselection, gerragecontrol::GarageBackflag, levelslection::restart,
// TimeControl::StopLevelTime, P1::parking1 .. P4::parking4 and Ads_Manager::Instance.
#pragma once

#include <string>

namespace game::keys {

// Preference keys: 32-bit integers, 0 when missing.
inline constexpr const char* kLevel = "level";  // level chosen in the level selection, 1..10
inline constexpr const char* kScore = "score";  // the player's cash
inline constexpr const char* kCar1 = "Car1";    // 1 = the second car (index 1) is owned
inline constexpr const char* kCar2 = "Car2";    // 1 = the third car (index 2) is owned
inline constexpr const char* kSoundStatus = "SoundStatus";  // 0 = sound on, 1 = muted

// "level1" .. "level10": 1 once level N has been completed.
inline std::string levelKey(int level) {
  return "level" + std::to_string(level);
}

}  // namespace game::keys

namespace game::scenes {

inline constexpr const char* kMainMenu = "MAINMENU";
inline constexpr const char* kGarage = "gerrage";
inline constexpr const char* kLevelSelection = "levelselection";
inline constexpr const char* kDriving = "levlscene";

}  // namespace game::scenes
