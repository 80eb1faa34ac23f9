// SDL's events as the frame's input. The translation reads event structures only, so these
// tests make events by hand and need no display.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/sdl_input.h"

namespace {

using engine::Vec2;

// Feeds hand-made SDL events through SdlInput and checks the InputState that comes out. frame()
// runs one whole frame in the order the translation needs: beginFrame, then handle for each event,
// then finishFrame. The same sdl and state serve every frame() call of a test, so held keys,
// fingers and stick positions carry over, while gtest builds a new fixture for each test. The
// window has two framebuffer pixels to a point, so mixing up the two units shows as a wrong
// position.
class Input : public ::testing::Test {
 protected:
  Input() {
    // A high-DPI window: 640 x 360 points over a 1280 x 720 framebuffer.
    sdl.setGeometry({640, 360}, engine::fitScreen({1280, 720}));
  }
  // An empty list still runs a frame, which is how a test lets one-frame values run out.
  // finishFrame gets no frame length here, so a steering key reaches full lock at once.
  void frame(std::initializer_list<SDL_Event> events) {
    sdl.beginFrame(state);
    for (const SDL_Event& e : events) sdl.handle(e, state);
    sdl.finishFrame(state);
  }
  static SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  // Motion and button events are different members of SDL's event union, so the coordinates must
  // go into the one that matches the type. SDL_TOUCH_MOUSEID as the device marks a mouse event
  // that SDL made from a touch.
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
      e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, not in points.
  // SDL_MOUSE_TOUCHID as the device marks a touch made from the mouse.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
  }
  static SDL_Event axis(SDL_GameControllerAxis a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    return e;
  }
  static SDL_Event pad(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
  }

  engine::SdlInput sdl;
  engine::InputState state;
};

TEST_F(Input, ATapIsOnePointerInReferencePixelsEvenWhenSdlAlsoSendsItAsAMouseClick) {
  // A finger at the window's centre, and the mouse events SDL makes up from it.
  frame({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
         mouse(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID)});
  // Both events land on the same spot (0.5 of 1280 and 320 points x 2 are both 640), so only the
  // count shows that one was dropped. The assert also keeps pointers[0] from indexing an empty
  // list.
  ASSERT_EQ(state.pointers.size(), 1u);
  EXPECT_EQ(state.pointers[0].id, 1);
  EXPECT_TRUE(state.pointers[0].pressed);
  EXPECT_EQ(state.pointers[0].position, (Vec2{640, 360}));
  frame(
      {finger(SDL_FINGERUP, 7, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONUP, 320, 180, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(state.pointers.size(), 1u);
  EXPECT_TRUE(state.pointers[0].released);
  frame({});
  EXPECT_TRUE(state.pointers.empty()) << "a released pointer lasts one frame";
}

TEST_F(Input, AMouseClickIsPointerZeroAndItsTouchCopyIsDropped) {
  // Mouse coordinates are window points (y down); pointers are reference pixels (y up).
  SDL_Event copy = finger(SDL_FINGERDOWN, 0, 0.25f, 0.25f, SDL_MOUSE_TOUCHID);
  frame({mouse(SDL_MOUSEBUTTONDOWN, 160, 90), copy});
  ASSERT_EQ(state.pointers.size(), 1u);
  EXPECT_EQ(state.pointers[0].id, 0);
  // 160 points are 320 pixels across; 90 points down are 180 pixels, and 720 - 180 = 540 counted
  // from the bottom.
  EXPECT_EQ(state.pointers[0].position, (Vec2{320, 540}));
  frame({mouse(SDL_MOUSEMOTION, 320, 0)});
  EXPECT_EQ(state.pointers[0].position, (Vec2{640, 720}));
  EXPECT_FALSE(state.pointers[0].pressed) << "pressed lasts the frame it happened in";
  EXPECT_TRUE(state.pointers[0].down);
}

TEST_F(Input, FingersKeepTheirIdsWhileDownAndFreedIdsAreReused) {
  frame({finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 200, 0.9f, 0.9f)});
  ASSERT_EQ(state.pointers.size(), 2u);
  EXPECT_EQ(state.pointers[0].id, 1);
  EXPECT_EQ(state.pointers[1].id, 2);
  // Finger 100 lifts in a frame of its own, so its pointer has gone and id 1 is free when finger
  // 300 comes down in the next.
  frame({finger(SDL_FINGERUP, 100, 0.1f, 0.1f), finger(SDL_FINGERMOTION, 200, 0.8f, 0.9f)});
  frame({finger(SDL_FINGERDOWN, 300, 0.5f, 0.5f)});
  ASSERT_EQ(state.pointers.size(), 2u);
  // The list is not sorted by id: the finger still down moves to the front and the new one with id
  // 1 goes after it.
  EXPECT_EQ(state.pointers[0].id, 2);
  EXPECT_NEAR(state.pointers[0].position.x, 0.8f * 1280, 1e-3);
  EXPECT_EQ(state.pointers[1].id, 1) << "the lowest free id";
}

TEST_F(Input, TheKeyboardDrivesAndLetsGoWhenTheWindowLosesFocus) {
  frame({key(SDL_KEYDOWN, SDL_SCANCODE_W), key(SDL_KEYDOWN, SDL_SCANCODE_LEFT),
         key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)});
  EXPECT_EQ(state.keys.throttle, 1);
  EXPECT_EQ(state.keys.steer, -1);
  EXPECT_TRUE(state.keys.handbrake);
  // Left is still held from the frame before, so adding D gives -1 + 1 = 0.
  frame({key(SDL_KEYUP, SDL_SCANCODE_W), key(SDL_KEYDOWN, SDL_SCANCODE_DOWN),
         key(SDL_KEYDOWN, SDL_SCANCODE_D)});
  EXPECT_EQ(state.keys.throttle, 0);
  EXPECT_EQ(state.keys.brake, 1);
  EXPECT_EQ(state.keys.steer, 0) << "left and right together cancel";
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Left, Space, Down and D are all held at this point and no key-up is sent for them, so the
  // focus event alone must clear them.
  frame({focus});
  EXPECT_FALSE(state.keys.active()) << "no key stays stuck down";
}

TEST_F(Input, BackIsOneFrameLongAndKeyRepeatsAreIgnored) {
  frame({key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});
  EXPECT_TRUE(state.back);
  // Escape is still held, and only the repeat flag tells this event from a new press.
  frame({key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true)});
  EXPECT_FALSE(state.back);
  frame({pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)});
  EXPECT_TRUE(state.back);
}

TEST_F(Input, TheControllerAddsToTheKeysWithADeadZone) {
  // 3000 of 32767 is about 0.09 of the stick's travel. The trigger is at half travel, yet slightly
  // less than 0.5 is expected of it.
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 3000), axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384)});
  EXPECT_EQ(state.keys.steer, 0) << "a stick resting a little off centre does not steer";
  EXPECT_NEAR(state.keys.throttle, 0.47, 0.02);
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767),
         pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)});
  EXPECT_FLOAT_EQ(state.keys.steer, 1);
  EXPECT_FLOAT_EQ(state.keys.brake, 1);
  EXPECT_TRUE(state.keys.handbrake);
  // The stick sends nothing new in this frame; its last value of 1 is kept and the key's -1 is
  // added to it.
  frame({key(SDL_KEYDOWN, SDL_SCANCODE_A)});
  EXPECT_FLOAT_EQ(state.keys.steer, 0) << "keyboard left against the stick's full right";
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // What the controller held must go with it, while the A key, still down, now steers alone.
  frame({gone});
  EXPECT_FLOAT_EQ(state.keys.steer, -1);
  EXPECT_FALSE(state.keys.handbrake);
  EXPECT_FLOAT_EQ(state.keys.brake, 0);
}

TEST_F(Input, TheAccelerometerReadingIsPassedOnInDeviceAxes) {
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.data[0] = 1.5f;
  e.sensor.data[1] = -9.5f;
  e.sensor.data[2] = 0.25f;
  frame({e});
  // These values are exact in a float, so plain equality works for a reading that is copied
  // unscaled.
  EXPECT_EQ(state.acceleration, (engine::Vec3{1.5f, -9.5f, 0.25f}));
}

}  // namespace

namespace {

TEST_F(Input, ThePlayersSteeringFeelShapesTheStickAndPacesTheSteeringKeys) {
  sdl.feel = {50, 30};
  // A quarter of the stick's travel: beyond its resting noise, inside a 30% dead zone.
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 8000)});
  EXPECT_EQ(state.keys.steer, 0) << "inside the player's dead zone";
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)});
  EXPECT_FLOAT_EQ(state.keys.steer, 1) << "full travel is still full lock";
  // Centres the stick, which would otherwise keep adding its full lock to the key below.
  frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 0)});

  // A held key builds up at the feel's rate when the frame's length is given.
  sdl.feel = {0, 0};  // the slowest: 1.4 lock per second
  sdl.beginFrame(state);
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), state);
  // 1.4 x 0.25 s = 0.35 of full lock.
  sdl.finishFrame(state, 0.25f);
  EXPECT_NEAR(state.keys.steer, 0.35f, 1e-4);
  sdl.beginFrame(state);
  // The key is still held without a new event: 0.35 + 1.4 x 0.5 = 1.05, cut to 1.
  sdl.finishFrame(state, 0.5f);
  EXPECT_FLOAT_EQ(state.keys.steer, 1) << "and stops at full lock";
  sdl.beginFrame(state);
  sdl.handle(key(SDL_KEYUP, SDL_SCANCODE_RIGHT), state);
  // The way back has the same rate: 1 - 1.4 x 0.25 = 0.65.
  sdl.finishFrame(state, 0.25f);
  EXPECT_NEAR(state.keys.steer, 0.65f, 1e-4) << "and eases back";
}

}  // namespace

namespace {

// What the level editor reads: modifiers held, wheel notches and typed text, each for its own
// frame only (the modifiers for as long as they are held).
TEST_F(Input, ModifiersWheelAndTypedTextAreThisFramesOnly) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_Event flipped = wheel;
  flipped.wheel.y = 1;
  // SDL reports the opposite sign when the direction is flipped, so this 1 has to count as -1.
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "FC\xC3\xA9");
  // The text event is sent twice to show that typed text is appended within a frame, not replaced.
  frame({key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT), key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), wheel,
         flipped, text, text});
  EXPECT_TRUE(state.shiftHeld);
  EXPECT_TRUE(state.ctrlHeld);
  EXPECT_FLOAT_EQ(state.wheel, 1);  // 2 notches away, one towards the player (flipped)
  // The literal is split because a hex escape takes in every hex digit after it, and F and C are
  // hex digits.
  EXPECT_EQ(state.typed, "FC\xC3\xA9" "FC\xC3\xA9");
  frame({key(SDL_KEYUP, SDL_SCANCODE_RSHIFT)});
  EXPECT_FALSE(state.shiftHeld);
  EXPECT_TRUE(state.ctrlHeld);
  EXPECT_FLOAT_EQ(state.wheel, 0);
  EXPECT_EQ(state.typed, "");
  // The command key (GUI) counts as Ctrl, for Cmd+Z and Cmd+V.
  frame({key(SDL_KEYUP, SDL_SCANCODE_LCTRL), key(SDL_KEYDOWN, SDL_SCANCODE_LGUI)});
  EXPECT_TRUE(state.ctrlHeld);
}

}  // namespace
