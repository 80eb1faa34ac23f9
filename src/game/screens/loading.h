// The main menu screen's controller (scene "MAINMENU").
//
// On a normal entry the menu shows its opening loading screen for 3.1 s of game time, asking
// the ad manager for its opening banners, and then the menu panel. Entered through the
// garage's back button (gerragecontrol::GarageBackflag raised), it shows the menu panel at
// once, with no ad call, and clears the flag.
//
// The sound setting lives in the preference "SoundStatus" (0 = on, 1 = off) and in the
// engine's global audio pause, which holds on every later screen until this menu changes it.
// Start-up applies the stored value; `soundON` / `soundOFF` change both.
//
// Every hook and operation runs guarded (a missing scene reference ends that call silently);
// the return-from-garage step of start-up has a guard of its own, so a failure there falls
// through to the opening loading screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

class loading : public engine::Component {
 public:
  // Store pages, opened by the system's browser or store app. The device refuses anything
  // that is not https.
  static constexpr const char* kMoreGamesUrl = "https://fourcorners-games.example/apps";
  static constexpr const char* kRateUsUrl = "https://fourcorners-games.example/apps/four-corners";
  static constexpr float kOpeningSeconds = 3.1f;  // scaled seconds the loading screen shows

  engine::Ref<engine::GameObject> mainload;       // the menu panel
  engine::Ref<engine::GameObject> loadingscreen;  // the opening loading screen
  engine::Ref<engine::GameObject> soundONbtn;     // switches sound on; shown while it is off
  engine::Ref<engine::GameObject> SoundOffbtn;    // switches sound off; shown while it is on
  engine::Ref<engine::GameObject> settingspanel;  // hidden in the layout; start-up never shows it
  engine::Ref<engine::GameObject> exitpanel;      // hidden in the layout; start-up never shows it

  // Button operations.
  void onplay();             // to the garage
  void moregames();          // opens kMoreGamesUrl
  void rateUs();             // opens kRateUsUrl
  void settingspanelShow();  // shows the settings panel, then asks for two banners and an ad
  void settingspanelOFF();   // hides it, then hides those two banners
  void soundON();            // shows SoundOffbtn, unpauses all audio, stores "SoundStatus" = 0
  void soundOFF();           // shows soundONbtn, pauses all audio, stores "SoundStatus" = 1
  void ExitPanelShow();
  void NoExit();
  void YesExit();  // quits the app at once

  static void reflect(engine::ClassBuilder<loading>& c);

 private:
  // Set when start-up has taken the return-from-garage path.
  bool flag = false;

  void start() override;
  // Ends the opening loading screen; called once, kOpeningSeconds after start-up.
  void mainpanel1();
  void applyStoredSoundState();
  void showSoundOn();   // the sound-on row: SoundOffbtn shown, audio running
  void showSoundOff();  // the sound-off row: soundONbtn shown, audio paused
  void returnFromGarage();
  void runOpeningLoadingScreen();
};

}  // namespace game
