#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"
#include "engine/ui/ui_icons.h"
#include "engine/ui/ui_input.h"

namespace engine {

std::vector<std::string> imageShapeNames() {
  std::vector<std::string> names = {"", "rounded", "circle", "ring"};
  const std::vector<std::string>& icons = uiIconNames();
  names.insert(names.end(), icons.begin(), icons.end());
  return names;
}

void Canvas::reflect(ClassBuilder<Canvas>& c) {
  c.field("referenceSize", &Canvas::referenceSize).field("sortOrder", &Canvas::sortOrder);
}

void UiRect::reflect(ClassBuilder<UiRect>& c) {
  c.field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("offset", &UiRect::offset)
      .field("size", &UiRect::size)
      .field("contentScale", &UiRect::contentScale)
      .field("contentShift", &UiRect::contentShift);
}

void Text::reflect(ClassBuilder<Text>& c) {
  c.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("align", &Text::align)
      .field("bold", &Text::bold);
}

void Image::reflect(ClassBuilder<Image>& c) {
  c.field("color", &Image::color)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmountField_)
      .choiceField("shape", &Image::shape, imageShapeNames)
      .field("cornerRadius", &Image::cornerRadius)
      .field("rotation", &Image::rotation)
      .field("thickness", &Image::thickness)
      .field("blocksTaps", &Image::blocksTaps);
}

void Button::reflect(ClassBuilder<Button>& c) {
  c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

bool Button::press() {
  if (!isActiveAndEnabled() || !interactable) return false;
  pressedFrames = 8;
  Audio::of(world()).play(Sound::Click);
  // The press list may load a scene or hide this button; copy it first.
  std::vector<OperationCall> calls = onClick;
  world().runCalls(calls);
  if (pressed) {
    auto fn = pressed;  // it may destroy this button
    fn();
  }
  return true;
}

float contentScaleOf(const GameObject& object) {
  float scale = 1;
  for (const GameObject* p = object.parent(); p && !p->findComponent<Canvas>(); p = p->parent())
    if (const UiRect* r = p->findComponent<UiRect>()) scale *= r->contentScale;
  return scale;
}

namespace {

// Calls `fn` with each rectangle an object is laid out in, nearest first, up to its canvas.
template <typename F>
void forEachLayoutLevel(const GameObject& object, F&& fn) {
  fn(object.findComponent<UiRect>());
  for (const GameObject* p = object.parent(); p && !p->findComponent<Canvas>(); p = p->parent())
    fn(p->findComponent<UiRect>());
}

}  // namespace

UiBox layoutBox(const GameObject& object, Vec2 canvasSize) {
  // Each component is looked up once, though the layout reads them level by level.
  constexpr std::size_t kUsualDepth = 16;
  const UiRect* onStack[kUsualDepth];
  std::vector<const UiRect*> deeper;  // all of them, once there are more than kUsualDepth
  std::size_t levels = 0;
  forEachLayoutLevel(object, [&](const UiRect* rect) {
    if (levels < kUsualDepth) {
      onStack[levels] = rect;
    } else {
      if (deeper.empty()) deeper.assign(onStack, onStack + kUsualDepth);
      deeper.push_back(rect);
    }
    ++levels;
  });
  return layOutChain(deeper.empty() ? std::span<const UiRect* const>(onStack, levels)
                                    : std::span<const UiRect* const>(deeper),
                     canvasSize);
}

void layoutChainOf(const GameObject& object, std::vector<const UiRect*>& out) {
  out.clear();
  forEachLayoutLevel(object, [&](const UiRect* rect) { out.push_back(rect); });
}

UiBox layOutChain(std::span<const UiRect* const> chain, Vec2 canvasSize) {
  // From the outermost level in: each box is laid out in the one above it, the outermost in
  // the canvas.
  const std::size_t levels = chain.size();
  UiBox box{0, 0, canvasSize.x, canvasSize.y};
  for (std::size_t level = levels; level-- > 0;) {
    const UiRect* rect = chain[level];
    if (!rect) continue;  // an object without a rectangle lays its children out in its parent's
    const UiRect* parentRect = level + 1 < levels ? chain[level + 1] : nullptr;
    const Vec2 shift = parentRect ? parentRect->contentShift : Vec2{0, 0};
    // What the rectangles above multiply this one by, nearest first (contentScaleOf).
    float scale = 1;
    for (std::size_t above = level + 1; above < levels; ++above)
      if (const UiRect* r = chain[above]) scale *= r->contentScale;
    const UiBox parentBox = box;
    float ax0 = parentBox.x + parentBox.w * rect->anchorMin.x;
    float ay0 = parentBox.y + parentBox.h * rect->anchorMin.y;
    float ax1 = parentBox.x + parentBox.w * rect->anchorMax.x;
    float ay1 = parentBox.y + parentBox.h * rect->anchorMax.y;
    float w = (ax1 - ax0) + rect->size.x * scale;
    float h = (ay1 - ay0) + rect->size.y * scale;
    float px = (ax0 + ax1) * 0.5f + rect->offset.x * scale + shift.x;
    float py = (ay0 + ay1) * 0.5f + rect->offset.y * scale + shift.y;
    // With a stretched anchor the pivot sits in the span; `offset` then moves the whole box.
    box = {px - w * rect->pivot.x, py - h * rect->pivot.y, w, h};
  }
  return box;
}

KeptLayout::Seen::Seen(const UiRect* r) : rect(r) {
  if (!r) return;
  anchorMin = r->anchorMin;
  anchorMax = r->anchorMax;
  pivot = r->pivot;
  offset = r->offset;
  size = r->size;
  contentScale = r->contentScale;
  contentShift = r->contentShift;
}

bool KeptLayout::Seen::sameAs(const UiRect* r) const {
  if (r != rect) return false;
  if (!r) return true;
  return sameBits(r->offset, offset) && sameBits(r->anchorMin, anchorMin) &&
         sameBits(r->anchorMax, anchorMax) && sameBits(r->size, size) &&
         sameBits(r->pivot, pivot) && sameBits(r->contentScale, contentScale) &&
         sameBits(r->contentShift, contentShift);
}

UiBox KeptLayout::of(std::span<const UiRect* const> chain, Vec2 canvasSize) {
  bool same = known_ && seen_.size() == chain.size() && sameBits(canvas_, canvasSize);
  for (std::size_t i = 0; same && i < chain.size(); ++i) same = seen_[i].sameAs(chain[i]);
  if (same) return box_;
  seen_.clear();
  for (const UiRect* rect : chain) seen_.emplace_back(rect);
  canvas_ = canvasSize;
  box_ = layOutChain(chain, canvasSize);
  known_ = true;
  return box_;
}

void forEachUiObjectInDrawOrder(World& world, const std::function<void(GameObject&)>& fn) {
  std::vector<std::pair<int32_t, GameObject*>> canvases;
  world.forEachObject([&](GameObject& o) {
    const Canvas* c = o.findComponent<Canvas>();
    if (!c || !c->isActiveAndEnabled()) return;
    for (const GameObject* p = o.parent(); p; p = p->parent())
      if (p->findComponent<Canvas>()) return;  // drawn with its outer canvas
    canvases.emplace_back(c->sortOrder, &o);
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.activeSelf() || o.destroying()) return;
    fn(o);
    // A copy, so a callback that adds children cannot break the walk.
    std::vector<GameObject*> children = o.children();
    for (GameObject* child : children) walk(*child);
  };
  for (auto& [order, canvas] : canvases) walk(*canvas);
}

bool topmostAt(World& world, const GameObject& object, Vec2 point, Vec2 canvasSize) {
  bool seen = false, covered = false;
  forEachUiObjectInDrawOrder(world, [&](GameObject& o) {
    if (&o == &object) {
      seen = layoutBox(o, canvasSize).contains(point);
      return;
    }
    if (!seen || covered) return;
    const Button* b = o.findComponent<Button>();
    const Image* img = o.findComponent<Image>();
    const bool takesTaps =
        (b && b->isActiveAndEnabled()) || (img && img->blocksTaps && img->isActiveAndEnabled());
    if (takesTaps && layoutBox(o, canvasSize).contains(point)) covered = true;
  });
  return seen && !covered;
}

Button* hitTestButton(World& world, Vec2 point, Vec2 canvasSize) {
  Button* top = nullptr;
  // Draw order, so the last hit is the topmost one.
  forEachUiObjectInDrawOrder(world, [&](GameObject& o) {
    Button* b = o.findComponent<Button>();
    bool buttonHere = b && b->isActiveAndEnabled();
    const Image* img = o.findComponent<Image>();
    bool blocker = img && img->blocksTaps && img->isActiveAndEnabled();
    if (!buttonHere && !blocker) return;
    if (!layoutBox(o, canvasSize).contains(point)) return;
    top = buttonHere ? b : nullptr;
  });
  return top && top->usable() ? top : nullptr;
}

Vec2 canvasSizeOf(const GameObject& o) {
  // In a window the canvas is the window's own (wider or taller than the reference on most
  // phones, with what is anchored to its edges moved with them), which the UI's input knows.
  if (const auto* input = o.world().findSystem<UiInput>()) return input->canvasSize();
  for (const GameObject* p = &o; p; p = p->parent())
    if (const auto* c = p->findComponent<Canvas>()) return c->referenceSize;
  return {1280, 720};
}

bool pointerDownOn(const GameObject& object, const InputState& input) {
  if (input.pointers.empty()) return false;
  const UiBox box = layoutBox(object, canvasSizeOf(object));
  return std::any_of(input.pointers.begin(), input.pointers.end(),
                     [&](const Pointer& p) { return p.down && box.contains(p.position); });
}

}  // namespace engine
