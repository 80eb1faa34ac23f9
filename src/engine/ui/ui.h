// The retained user interface model: canvases, anchored rectangles, panels, labels, fill
// images and buttons, as components on ordinary scene objects.
//
// Layout is in reference pixels of the canvas (Canvas::referenceSize, 1280x720 by default);
// the drawing layer scales it to the window (ui_screen.h). A panel is any object with a UiRect
// (usually an Image as its background). Only objects under a shown Canvas are drawn and can be
// tapped. Hiding an object hides its whole UI subtree. Draw order: canvases by sortOrder, then
// hierarchy order: later siblings and children are drawn over earlier ones, and input goes
// to the topmost shown, usable button under the pointer.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace engine {

// The root of a UI tree.
class Canvas : public Component {
 public:
  Vec2 referenceSize{1280, 720};  // reference pixels the layout is written against
  int32_t sortOrder = 0;          // higher canvases are drawn over lower ones
  static void reflect(ClassBuilder<Canvas>& c);
};

// An anchored rectangle. Anchors are fractions of the parent rectangle (0,0 = bottom-left,
// 1,1 = top-right); `offset` moves the pivot from the anchor point in reference pixels, and
// `size` is added to the span between anchorMin and anchorMax.
//
// `contentScale` and `contentShift` move what is inside the rectangle, not the rectangle: the
// offsets, sizes, fonts and corner radii of everything below it are multiplied by the scale
// (so content anchored at the centre shrinks about the centre), and the children are moved by
// the shift, in canvas reference pixels. A panel's full-screen backdrop keeps covering the
// screen while its window moves out of an ad's way (ClearOfAds sets them).
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0, 0};    // reference pixels
  Vec2 size{100, 100};  // reference pixels
  float contentScale = 1;
  Vec2 contentShift{0, 0};
  static void reflect(ClassBuilder<UiRect>& c);
};

// A rectangle in reference pixels, y up from the canvas's bottom-left corner.
struct UiBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// The box of `object` laid out against its parents, up to its canvas of `canvasSize`.
UiBox layoutBox(const GameObject& object, Vec2 canvasSize);
// The rectangles layoutBox lays `object` out with, nearest first: its own, then each parent's
// up to its canvas (null for a level without one); `out` is cleared first. The pointers stay
// good while the World's structureVersion() stays the same.
void layoutChainOf(const GameObject& object, std::vector<const UiRect*>& out);
// The box of the object whose chain (layoutChainOf) this is, read from the rectangles as they
// are now: the same box layoutBox gives.
UiBox layOutChain(std::span<const UiRect* const> chain, Vec2 canvasSize);

// layOutChain for a piece laid out every frame whose rectangles seldom change (a HUD piece): the
// last box is kept with the rectangles' values and the canvas size it came from, and laid out
// again only when one of them differs (compared bit for bit). The same box layOutChain gives.
class KeptLayout {
 public:
  UiBox of(std::span<const UiRect* const> chain, Vec2 canvasSize);

 private:
  // A rectangle's values as laid out (none for a level without one), compared bit for bit.
  struct Seen {
    const UiRect* rect = nullptr;
    Vec2 anchorMin, anchorMax, pivot, offset, size;
    float contentScale = 1;
    Vec2 contentShift;
    explicit Seen(const UiRect* r);
    bool sameAs(const UiRect* r) const;
  };
  std::vector<Seen> seen_;
  Vec2 canvas_;
  UiBox box_;
  bool known_ = false;
};
// The product of the contentScale of every rectangle above `object`: what its own offsets,
// size and font are multiplied by when laid out and drawn.
float contentScaleOf(const GameObject& object);
// The size of the canvas `object` is drawn on, in reference pixels: in a window, the window's
// (UiInput's canvas size); without one, its nearest Canvas's reference size at or above it, or
// 1280 x 720 when it is on none.
Vec2 canvasSizeOf(const GameObject& object);
// A pointer of this frame's input is down inside `object`'s layout box (an on-screen pedal or
// button held by a finger or the mouse).
bool pointerDownOn(const GameObject& object, const InputState& input);

// Calls `fn` for every shown object of every shown Canvas, in draw order: canvases by
// sortOrder (ties in scene order), each one's objects depth first from the canvas object
// itself. A canvas inside another one is drawn as part of the outer one's tree.
void forEachUiObjectInDrawOrder(World& world, const std::function<void(GameObject&)>& fn);

class Text : public Component {
 public:
  std::string text;
  float fontSize = 32;  // reference pixels
  Color color{1, 1, 1, 1};
  enum class Align { Left, Center, Right };
  Align align = Align::Center;  // "left", "center" or "right" in a scene file
  bool bold = false;
  static void reflect(ClassBuilder<Text>& c);
};

// The names Image::shape takes: "" (a plain rectangle), "rounded", "circle", "ring" and the
// pictures of engine/ui/ui_icons.h.
std::vector<std::string> imageShapeNames();

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  // "none", "horizontal" (fills from the left) or "radial" (fills clockwise from the top).
  enum class FillMethod { None, Horizontal, Radial };
  FillMethod fillMethod = FillMethod::None;
  // A named picture drawn by the UI layer ("rounded", "circle", "lock", "arrow-left", ...);
  // empty draws a plain rectangle.
  std::string shape;
  float cornerRadius = 0;  // reference pixels
  // The width of a "ring", reference pixels; 0 is a fifth of its radius or so.
  float thickness = 0;
  // Turns the picture about its box's centre, degrees clockwise (a steering wheel); taps still
  // go by the unturned box.
  float rotation = 0;
  // A panel background that catches taps, so buttons drawn under it cannot be pressed.
  bool blocksTaps = false;

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1: a value above 1 is stored as 1, below 0 as 0.
  void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }
  static void reflect(ClassBuilder<Image>& c);

 private:
  float fillAmount_ = 1;
  float fillAmountField_ = 1;  // as the scene file gives it; applied at creation
  void awake() override { setFillAmount(fillAmountField_); }
};

class Button : public Component {
 public:
  // Usable buttons accept taps; an unusable one is drawn dimmed and ignores them.
  bool interactable = true;
  std::vector<OperationCall> onClick;
  // Run after the press list, for a button made in code (a settings row); may be empty.
  std::function<void()> pressed;

  bool usable() const { return interactable; }
  void setUsable(bool usable) { interactable = usable; }
  // A tap: runs the press list when the button is shown, enabled and usable; returns whether
  // it did.
  bool press();
  // Frames left of the pressed look after a tap (the drawing layer reads it).
  int pressedFrames = 0;
  static void reflect(ClassBuilder<Button>& c);
};

// Whether `object`'s box is the topmost thing under `point` that takes taps: no shown button
// or tap-blocking image drawn over it (later in draw order) contains the point.
bool topmostAt(World& world, const GameObject& object, Vec2 point, Vec2 canvasSize);

// The button a tap at `point` (reference pixels of the canvas of `canvasSize`) reaches: the
// topmost shown button or tap-blocking image whose box contains the point, when that is a
// usable button; nullptr otherwise.
Button* hitTestButton(World& world, Vec2 point, Vec2 canvasSize);

template <>
struct EnumNames<Text::Align> {
  static constexpr EnumName<Text::Align> values[] = {
      {Text::Align::Left, "left"}, {Text::Align::Center, "center"}, {Text::Align::Right, "right"}};
};

template <>
struct EnumNames<Image::FillMethod> {
  static constexpr EnumName<Image::FillMethod> values[] = {
      {Image::FillMethod::None, "none"},
      {Image::FillMethod::Horizontal, "horizontal"},
      {Image::FillMethod::Radial, "radial"}};
};

}  // namespace engine
