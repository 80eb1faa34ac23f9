/*
 * Builds a tabbed settings dialog out of UI objects and keeps it in step with the settings store.
 * build() runs once, making a button and a page per tab and recording in choices_, switches_ and
 * keyRows_ the buttons that need repainting. Pressing a choice or a switch only writes to the
 * store; refresh(), which ends every update(), reads the store back and repaints, so these buttons
 * hold no state of their own. Key binding takes two steps joined by listening_: a press names the
 * action, and update() binds the next key to it, with Count meaning that no key is awaited.
 */
#include "game/settings/settings_panel.h"

#include <SDL.h>

#include <array>

#include "engine/audio/audio.h"
#include "engine/core/color.h"
#include "engine/core/world.h"
#include "engine/platform/key_bindings.h"
#include "engine/settings/settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "game/state/keys.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// kButton, kChosen and kInk hold the same numbers as the default colours of SettingChoiceLook, so
// a change here needs one there for chosen buttons to stay alike.
const engine::Color kButton{0.184f, 0.365f, 0.541f, 1};  // the front-end screens' button blue
const engine::Color kChosen{0.976f, 0.659f, 0.145f, 1};  // the title's amber
const engine::Color kOn{0.18f, 0.49f, 0.20f, 1};
const engine::Color kOff{0.30f, 0.34f, 0.40f, 1};
const engine::Color kDanger{0.776f, 0.157f, 0.157f, 1};
const engine::Color kInk{0.055f, 0.094f, 0.188f, 1};  // dark text on amber
const engine::Color kPale{0.56f, 0.64f, 0.75f, 1};

// Where the rows of a page start and how far apart they are (reference pixels from the
// dialog's centre).
constexpr float kFirstRow = 130;
constexpr float kRowStep = 58;
constexpr float kLabelX = -500, kLabelW = 360;
constexpr float kControlX = -110;

GameObject& rect(engine::World& world, GameObject& parent, const std::string& name, Vec2 offset,
                 Vec2 size) {
  GameObject& o = world.createObject(name, &parent);
  auto& r = o.addComponent<engine::UiRect>();
  r.offset = offset;
  r.size = size;
  return o;
}

// Returns the Text rather than its object, so a caller can set one more property on the result, as
// the notes do with their colour.
engine::Text& label(engine::World& world, GameObject& parent, const std::string& name,
                    const std::string& text, Vec2 offset, Vec2 size, float fontSize,
                    engine::Text::Align align = engine::Text::Align::Left) {
  GameObject& o = rect(world, parent, name, offset, size);
  auto& t = o.addComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.align = align;
  return t;
}

GameObject& button(engine::World& world, GameObject& parent, const std::string& name,
                   const std::string& text, Vec2 offset, Vec2 size, engine::Color color,
                   std::function<void()> pressed) {
  GameObject& o = rect(world, parent, name, offset, size);
  auto& img = o.addComponent<engine::Image>();
  img.color = color;
  img.shape = "rounded";
  img.cornerRadius = 12;
  o.addComponent<engine::Button>().pressed = std::move(pressed);
  // The label has to stay the button's first child: selectTab() and refresh() read the caption
  // back through children()[0].
  GameObject& l = world.createObject("Label", &o);
  auto& r = l.addComponent<engine::UiRect>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.size = {0, 0};
  auto& t = l.addComponent<engine::Text>();
  t.text = text;
  // Half the button's height, capped at 28: a 48 high choice gets 24, a 54 high tab 27, and the 72
  // high confirmation buttons 28 instead of 36.
  t.fontSize = std::min(28.0f, size.y * 0.5f);
  t.bold = true;
  return o;
}

// Always writes the caption along with the colours, so a caller that wants only a new colour must
// pass the present caption back in. Leaving out `ink` turns the label white again.
void setLook(GameObject& buttonObject, engine::Color color, const std::string& text,
             engine::Color ink = {1, 1, 1, 1}) {
  if (auto* img = buttonObject.findComponent<engine::Image>()) img->color = color;
  for (GameObject* c : buttonObject.children())
    if (auto* t = c->findComponent<engine::Text>()) {
      t->text = text;
      t->color = ink;
    }
}

// Row 0 is at 130 and each later row 58 less, so row 4 is at 130 - 232 = -102.
float rowY(int row) {
  return kFirstRow - kRowStep * static_cast<float>(row);
}

const char* actionLabel(engine::Action a) {
  switch (a) {
    case engine::Action::Accelerate:
      return "Accelerate";
    case engine::Action::Brake:
      return "Brake / reverse";
    case engine::Action::Left:
      return "Steer left";
    case engine::Action::Right:
      return "Steer right";
    case engine::Action::Handbrake:
      return "Handbrake";
    case engine::Action::Camera:
      return "Camera view";
    case engine::Action::Rewind:
      return "Rewind";
    case engine::Action::Pause:
      return "Pause";
    case engine::Action::Restart:
      return "Restart";
    case engine::Action::Back:
      return "Back";
    // Count is not an action but the mark for "none", so it has no label of its own.
    case engine::Action::Count:
      break;
  }
  return "?";
}

std::string upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void SettingsPanel::reflect(engine::ClassBuilder<SettingsPanel>& c) {
  c.field("panel", &SettingsPanel::panel)
      .field("allowReset", &SettingsPanel::allowReset)
      .operation("show", &SettingsPanel::show)
      .operation("hide", &SettingsPanel::hide);
}

void SettingsPanel::show() {
  (panel ? *panel : gameObject()).setActive(true);
}

void SettingsPanel::hide() {
  // Stops waiting for a key, or the first key pressed after the panel is shown again would be
  // bound to the action chosen before.
  listening_ = engine::Action::Count;
  (panel ? *panel : gameObject()).setActive(false);
}

void SettingsPanel::resetProgress() {
  engine::Preferences& prefs = world().prefs();
  // What a fresh install reads: every key 0. The sound switch is a setting, not progress.
  const std::vector<std::string> progress = [] {
    // Fourteen keys in all: the chosen level, the cash, the two cars and the ten completion flags.
    // A new level or car needs its key added here, or it would survive a reset.
    std::vector<std::string> k{keys::kLevel, keys::kScore, keys::kCar1, keys::kCar2};
    for (int level = 1; level <= 10; ++level) k.push_back(keys::levelKey(level));
    return k;
  }();
  // Only keys that exist with a value other than 0 are written; a missing key already reads as 0,
  // so it is left missing.
  for (const std::string& key : progress)
    if (prefs.has(key) && prefs.getInt(key) != 0) prefs.setInt(key, 0);
  world().log().info("Progress reset: every level but the first locked, no cash, one car");
}

void SettingsPanel::awake() {
  build();
}

void SettingsPanel::build() {
  // A second run would add every tab, page and row again on top of the first set.
  if (built_) return;
  built_ = true;
  engine::World& w = world();
  engine::Settings& settings = engine::Settings::of(w);
  GameObject& root = gameObject();

  // The order here is the page index used below: pages_[0] is SOUND, and pages_[4] is PROGRESS,
  // which has to stay last because it may be absent. `allowReset` is read only during the build,
  // so changing it later neither adds nor removes the tab.
  std::vector<std::string> tabNames{"SOUND", "CONTROLS", "KEYS", "VIEW"};
  if (allowReset) tabNames.push_back("PROGRESS");
  const float tabW = 196, tabGap = 12;
  const float tabsWidth = tabW * static_cast<float>(tabNames.size()) +
                          tabGap * static_cast<float>(tabNames.size() - 1);
  for (size_t i = 0; i < tabNames.size(); ++i) {
    // Centres the row of tabs on 0. Five tabs take 5 * 196 + 4 * 12 = 1028, so the first is
    // centred at -514 + 98 = -416, the next at -208 and the last at 416.
    const float x = -tabsWidth / 2 + tabW / 2 + (tabW + tabGap) * static_cast<float>(i);
    tabs_.emplace_back(&button(w, root, "Tab" + tabNames[i], tabNames[i], {x, 205}, {tabW, 54},
                               kButton, [this, i] { selectTab(i); }));
    GameObject& page = rect(w, root, "Page" + tabNames[i], {0, 0}, {1100, 620});
    pages_.emplace_back(&page);
  }

  auto rowLabel = [&](GameObject& page, int row, const std::string& text) {
    // Offsets are those of centres, hence the half width: the label is centred at -500 + 180 =
    // -320 and spans -500 to -140, clear of the controls that begin at -110.
    label(w, page, "Label", text, {kLabelX + kLabelW / 2, rowY(row)}, {kLabelW, 50}, 28);
  };
  auto slider = [&](GameObject& page, int row, const std::string& text,
                    const std::string& setting, std::function<void()> sample) {
    rowLabel(page, row, text);
    GameObject& o = rect(w, page, setting, {kControlX + 230, rowY(row)}, {460, 34});
    auto& s = o.addComponent<engine::Slider>();
    s.setting = setting;
    // Sliders without a sample pass an empty function, which would throw std::bad_function_call if
    // it were wrapped and called on release.
    if (sample) s.released = [sample](int) { sample(); };
  };
  auto choices = [&](GameObject& page, int row, const std::string& text,
                     const std::string& setting, std::vector<std::pair<std::string, std::string>> opts) {
    rowLabel(page, row, text);
    const float gap = 10;
    // The buttons share 600 pixels whatever their number: three get (600 - 20) / 3, about 193
    // each, and four get (600 - 30) / 4 = 142.5. An empty list of options is not provided for.
    const float width = (600 - gap * static_cast<float>(opts.size() - 1)) /
                        static_cast<float>(opts.size());
    for (size_t i = 0; i < opts.size(); ++i) {
      const std::string value = opts[i].first;
      GameObject& b = button(w, page, setting + "." + value, opts[i].second,
                             {kControlX + width / 2 + (width + gap) * static_cast<float>(i), rowY(row)},
                             {width, 48}, kButton, [this, setting, value] {
                               engine::Settings::of(world()).set(setting, value);
                             });
      choices_.push_back({engine::Ref<GameObject>(&b), setting, value});
    }
  };
  // "ON" and its green are only a starting look; the selectTab(0) that ends build() calls
  // refresh(), which paints the stored value.
  auto onOff = [&](GameObject& page, int row, const std::string& text, const std::string& setting) {
    rowLabel(page, row, text);
    GameObject& b = button(w, page, setting, "ON", {kControlX + 75, rowY(row)}, {150, 48}, kOn,
                           [this, setting] {
                             engine::Settings& s = engine::Settings::of(world());
                             // Flips what the store holds at the moment of the press, not what the
                             // button shows, so a change made elsewhere is taken into account.
                             s.setBool(setting, !s.getBool(setting));
                           });
    switches_.push_back({engine::Ref<GameObject>(&b), setting});
  };

  // SOUND
  GameObject& sound = *pages_[0];
  slider(sound, 0, "Master volume", "volume.master",
         [this] { engine::Audio::of(world()).play(engine::Sound::LevelComplete); });
  // Unlike the other samples, this one is not a single call: it sets 0.8 seconds on a timer, and
  // update() asks for the engine note each frame until the time runs out.
  slider(sound, 1, "Engine", "volume.engine", [this] { engineSample_ = 0.8f; });
  slider(sound, 2, "Effects", "volume.effects", [this] { engine::Audio::of(world()).thump(8); });
  slider(sound, 3, "Interface", "volume.ui",
         [this] { engine::Audio::of(world()).play(engine::Sound::Click); });
  label(w, sound, "Note", "The sound button of the main menu switches every sound off and on.",
        {0, rowY(4) - 10}, {1000, 40}, 24, engine::Text::Align::Center)
      .color = kPale;

  // CONTROLS
  GameObject& controls = *pages_[1];
  // The first of each pair is the value stored and compared in refresh(), the second only the
  // caption, so captions can change freely but values cannot.
  choices(controls, 0, "Steering", "controls.steering",
          {{"wheel", "WHEEL"}, {"buttons", "BUTTONS"}, {"tilt", "TILT"}});
  slider(controls, 1, "Steering sensitivity", "steering.sensitivity", {});
  slider(controls, 2, "Dead zone", "steering.deadzone", {});
  onOff(controls, 3, "Controller rumble", "controls.rumble");
  label(w, controls, "Note",
        "Sensitivity and dead zone apply to the wheel, tilting, the keys and a controller.",
        {0, rowY(4) - 10}, {1000, 40}, 24, engine::Text::Align::Center)
      .color = kPale;

  // KEYS: two columns of five.
  GameObject& keysPage = *pages_[2];
  for (size_t a = 0; a < engine::kActionCount; ++a) {
    const auto action = static_cast<engine::Action>(a);
    const float column = a < 5 ? -265.0f : 265.0f;
    // Action 7 lands in the right column on row 7 % 5 = 2. The layout holds ten: an eleventh
    // action would get row 0 of the right column and lie over action 5.
    const float y = rowY(static_cast<int>(a % 5));
    label(w, keysPage, "Label", actionLabel(action), {column - 130, y}, {240, 48}, 26);
    // The caption stays empty until refresh() fills in the bound keys, which it looks up under
    // this same setting name.
    GameObject& b = button(w, keysPage, engine::keySettingName(action), "", {column + 115, y},
                           {250, 48}, kButton,
                           [this, action] { listenForKey(action); });
    keyRows_.push_back({action, engine::Ref<GameObject>(&b)});
  }
  keyStatus_ = &label(w, keysPage, "Status", "Press a key's button, then the key to bind to it.",
                      {-120, rowY(5) - 4}, {800, 40}, 24, engine::Text::Align::Left).gameObject();
  button(w, keysPage, "ResetKeys", "RESET KEYS", {400, rowY(5) - 4}, {220, 48}, kDanger, [this] {
    // Ends any wait for a key first; otherwise the next key pressed would alter the defaults just
    // restored.
    listening_ = engine::Action::Count;
    engine::resetKeySettings(engine::Settings::of(world()));
    keyStatus_->component<engine::Text>().text = "Every action has its default keys again.";
  });

  // VIEW
  GameObject& view = *pages_[3];
  choices(view, 0, "Camera at the start", "camera.default",
          {{"follow", "FOLLOW"}, {"high", "HIGH"}, {"bumper", "BUMPER"}});
  choices(view, 1, "Graphics", "quality",
          {{"auto", "AUTO"}, {"light", "LIGHT"}, {"medium", "MEDIUM"}, {"full", "FULL"}});
  const std::array<std::pair<const char*, const char*>, 5> viewSwitches{{
      {"Guide lines", "view.guide-lines"},
      {"Parking sensors", "view.parking-sensors"},
      {"Ghost car", "view.ghost"},
      {"Reduced motion", "view.reduced-motion"},
      {"Show frame rate", "view.show-fps"},
  }};
  // Two columns under the choices, so the page keeps the others' height.
  for (size_t i = 0; i < viewSwitches.size(); ++i) {
    // Switches 0 to 2 go left and 3 and 4 right, with rows starting again at 2, so "Reduced
    // motion" (3 % 3 = 0) stands beside "Guide lines".
    const float column = i < 3 ? 0.0f : 560.0f;
    const float y = rowY(2 + static_cast<int>(i % 3));
    label(w, view, "Label", viewSwitches[i].first, {kLabelX + 150 + column, y}, {300, 50}, 28);
    GameObject& b = button(w, view, viewSwitches[i].second, "ON", {kLabelX + 380 + column, y},
                           {130, 48}, kOn,
                           [this, name = std::string(viewSwitches[i].second)] {
                             engine::Settings& s = engine::Settings::of(world());
                             s.setBool(name, !s.getBool(name));
                           });
    switches_.push_back({engine::Ref<GameObject>(&b), viewSwitches[i].second});
  }

  // PROGRESS
  if (allowReset) {
    GameObject& progress = *pages_[4];
    label(w, progress, "Explain",
          "Start again from level 1: completed levels, cash and bought cars are cleared. "
          "Your settings stay as they are.",
          {0, rowY(0)}, {900, 90}, 28, engine::Text::Align::Center);
    // confirm_ is set only further down, which works because the lambda reads the member when
    // pressed, after build() has finished.
    button(w, progress, "Reset", "RESET PROGRESS", {0, rowY(2)}, {340, 64}, kDanger,
           [this] { confirm_->setActive(true); });
    progressStatus_ = &label(w, progress, "Status", "", {0, rowY(3)}, {900, 40}, 26, engine::Text::Align::Center)
                           .gameObject();
    GameObject& confirm = rect(w, progress, "Confirm", {0, 0}, {1100, 620});
    auto& shade = confirm.addComponent<engine::Image>();
    shade.color = {0.035f, 0.07f, 0.14f, 0.96f};
    shade.shape = "rounded";
    shade.cornerRadius = 24;
    shade.blocksTaps = true;
    label(w, confirm, "Question", "RESET ALL PROGRESS?", {0, 90}, {900, 60}, 44, engine::Text::Align::Center).bold =
        true;
    label(w, confirm, "Detail", "This cannot be undone.", {0, 30}, {900, 40}, 28, engine::Text::Align::Center);
    button(w, confirm, "Yes", "RESET", {-140, -70}, {220, 72}, kDanger, [this] {
      resetProgress();
      confirm_->setActive(false);
      progressStatus_->component<engine::Text>().text = "Progress reset.";
    });
    button(w, confirm, "No", "CANCEL", {140, -70}, {220, 72}, kOn,
           [this] { confirm_->setActive(false); });
    // Hidden until RESET PROGRESS is pressed, so progress is cleared only by the second press, on
    // RESET.
    confirm.setActive(false);
    confirm_ = &confirm;
  }
  (void)settings;
  // Every page has been made by now; this leaves only the first one active and paints all buttons
  // from the store for the first time.
  selectTab(0);
}

void SettingsPanel::selectTab(size_t tab) {
  // Changing tabs drops a pending key binding, so a key pressed on another page is not bound
  // unseen.
  listening_ = engine::Action::Count;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i]) pages_[i]->setActive(i == tab);
    if (tabs_[i]) {
      // setLook() rewrites the caption too, so the tab's present text is read back and handed over
      // unchanged.
      const std::string name = tabs_[i]->children().empty()
                                   ? ""
                                   : tabs_[i]->children()[0]->component<engine::Text>().text;
      setLook(*tabs_[i], i == tab ? kChosen : kButton, name,
              i == tab ? kInk : engine::Color{1, 1, 1, 1});
    }
  }
  refresh();
}

// Only records the action and the prompt; refresh() turns the button to "PRESS A KEY", and
// update() takes the key.
void SettingsPanel::listenForKey(engine::Action action) {
  listening_ = action;
  keyStatus_->component<engine::Text>().text =
      "Press the key for " + upper(actionLabel(action)) + " (Esc cancels).";
}

void SettingsPanel::refresh() {
  engine::Settings& s = engine::Settings::of(world());
  for (const Choice& c : choices_)
    if (GameObject* o = c.object.get()) {
      const bool chosen = s.get(c.setting) == c.value;
      const std::string text = o->children()[0]->component<engine::Text>().text;
      setLook(*o, chosen ? kChosen : kButton, text, chosen ? kInk : engine::Color{1, 1, 1, 1});
    }
  for (const Switch& sw : switches_)
    if (GameObject* o = sw.object.get()) {
      const bool on = s.getBool(sw.setting);
      setLook(*o, on ? kOn : kOff, on ? "ON" : "OFF");
    }
  for (const KeyRow& row : keyRows_)
    if (GameObject* o = row.button.get()) {
      // An action left without keys, as can happen when its key moves to another action, stands
      // out as "NONE" on red.
      const std::string keys = s.get(engine::keySettingName(row.action));
      if (listening_ == row.action)
        setLook(*o, kChosen, "PRESS A KEY", kInk);
      else
        setLook(*o, keys.empty() ? kDanger : kButton, keys.empty() ? "NONE" : keys);
    }
}

void SettingsPanel::update() {
  if (engineSample_ > 0) {
    // Unscaled time lets the sample end on schedule even while game time is slowed or stopped. At
    // 60 frames a second, 0.8 seconds is about 48 frames.
    engineSample_ -= world().time().unscaledDeltaTime();
    engine::Audio::of(world()).engineNote(6, 0.9f);
  }
  if (listening_ != engine::Action::Count) {
    // Takes just the first key of the frame, as both ways through the body end in a break; with
    // two keys pressed at once the second is ignored.
    for (int code : world().input().keysPressed) {
      const auto key = static_cast<SDL_Scancode>(code);
      const engine::Action action = listening_;
      // The wait ends before the key is examined, so cancelling and binding both leave it cleared;
      // the copy in `action` is still needed for the binding and the message.
      listening_ = engine::Action::Count;
      engine::Text& status = keyStatus_->component<engine::Text>();
      // Escape is caught before the binding is made, so it cannot be bound from this panel.
      if (key == SDL_SCANCODE_ESCAPE) {
        status.text = "Nothing changed.";
        break;
      }
      const engine::Action from =
          engine::bindKeySetting(engine::Settings::of(world()), action, key);
      // SDL returns an empty string, not null, for a key without a name, so building the
      // std::string is well defined.
      const std::string name = SDL_GetScancodeName(key);
      // `from` is the action that lost the key, or Count when none did: "W now does ACCELERATE."
      // against "W moved from STEER LEFT to ACCELERATE."
      status.text = from == engine::Action::Count
                        ? name + " now does " + upper(actionLabel(action)) + "."
                        : name + " moved from " + upper(actionLabel(from)) + " to " +
                              upper(actionLabel(action)) + ".";
      break;
    }
  }
  // Comes after the key handling, so a new binding shows in the same frame.
  refresh();
}

}  // namespace game
