/*
 * Paints the shown UI into an ImGui draw list. UiPainter::paint visits objects in draw order, lays
 * each one out in reference pixels, turns the box into framebuffer pixels and passes it to the
 * slider, shape or text helper, with a Look carrying the button state into colours and positions.
 * Painting also changes state: it counts down Button::pressedFrames and remembers the shape names
 * already warned about. hidesWholeScreen works on a filled draw list instead, and paintOutlines
 * adds the layout boxes as frames.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_icons.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A box in framebuffer pixels with y pointing down, unlike UiBox, whose y points up.
struct Rect {
  ImVec2 min, max;
  float w() const { return max.x - min.x; }
  float h() const { return max.y - min.y; }
  ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
};

// The flip makes the box's upper edge the smaller y. At scale 1.5 on a window 1080 pixels high, a
// box with y 100 and h 50 runs from 855 to 930.
Rect toPixels(const UiBox& b, const UiScreen& s) {
  ImVec2 tl{b.x * s.scale, s.pixels.y - (b.y + b.h) * s.scale};
  ImVec2 br{(b.x + b.w) * s.scale, s.pixels.y - b.y * s.scale};
  return {tl, br};
}

// How a button's state changes the look of what it holds.
struct Look {
  float dim = 1;     // multiplies alpha
  float grey = 0;    // 0..1 towards grey
  float darken = 1;  // multiplies colour
  float sink = 0;    // framebuffer pixels downwards
};

ImU32 pack(Color c, const Look& look) {
  // Grey is mixed towards the colour's own brightness. Pure red has 0.3, so with grey at 0.7 its
  // red drops to 0.51 while green and blue rise to 0.21.
  float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  auto mixGrey = [&](float v) { return (v + (lum - v) * look.grey) * look.darken; };
  Color out{mixGrey(c.r), mixGrey(c.g), mixGrey(c.b), c.a * look.dim};
  out.r = clamp01(out.r), out.g = clamp01(out.g), out.b = clamp01(out.b), out.a = clamp01(out.a);
  return out.packedRGBA();
}

void pieFill(ImDrawList& dl, ImVec2 c, float radius, float amount, ImU32 col) {
  // Clockwise from the top; in pieces of at most half a turn so each piece is convex.
  const float start = -kPi / 2, total = 2 * kPi * amount;
  // The small margin stops rounding from adding an empty last piece. An amount of 0.75 gives a
  // half turn of 32 segments, then a quarter turn of 16.
  for (float from = 0; from < total - 1e-4f; from += kPi) {
    float to = std::min(total, from + kPi);
    int segments = std::max(4, static_cast<int>(32 * (to - from) / kPi));
    dl.PathLineTo(c);
    dl.PathArcTo(c, radius, start + from, start + to, segments);
    dl.PathFillConvex(col);
  }
}

void drawShape(ImDrawList& dl, const Image& img, Rect r, float scale, ImU32 col, ImU32 shade,
               bool& unknown) {
  const std::string& shape = img.shape;
  const float fill = img.fillAmount();
  const bool radial = img.fillMethod == Image::FillMethod::Radial;
  const bool horizontal = img.fillMethod == Image::FillMethod::Horizontal;
  // Returns before the clip is pushed, so the push and pop below stay paired. The fill amount has
  // no effect when the fill method is None.
  if ((radial || horizontal) && fill <= 0) return;
  // Clipping, rather than narrowing the box, keeps corners and icons in their full shape while
  // they are uncovered from the left.
  if (horizontal && fill < 1) dl.PushClipRect(r.min, {r.min.x + r.w() * fill, r.max.y}, true);

  if (shape == "circle") {
    float rad = std::min(r.w(), r.h()) / 2;
    if (radial && fill < 1)
      pieFill(dl, r.centre(), rad, fill, col);
    else
      dl.AddCircleFilled(r.centre(), rad, col, 48);
  } else if (shape == "ring") {
    float rad = std::min(r.w(), r.h()) / 2;
    // A set thickness is capped at the radius, where the ring becomes a full disc. Left at 0, a
    // ring of radius 50 is 11 pixels thick.
    float thick = img.thickness > 0 ? std::min(img.thickness * scale, rad)
                                    : std::max(2.0f, rad * 0.22f);
    float a0 = -kPi / 2, a1 = a0 + 2 * kPi * (radial ? fill : 1.0f);
    // As smooth as a whole ring's 64 segments, without spending them on a short arc.
    const int segments = std::max(4, static_cast<int>(std::ceil(64 * (a1 - a0) / (2 * kPi))));
    // The stroke is centred on the path, so half the thickness is taken off to keep the outer edge
    // on the box.
    dl.PathArcTo(r.centre(), rad - thick / 2, a0, a1, segments);
    dl.PathStroke(col, 0, thick);
  } else if (shape.empty() || shape == "rounded") {
    float corner = img.cornerRadius * scale;
    if (shape == "rounded" && corner <= 0) corner = std::min(r.w(), r.h()) * 0.25f;
    // No corner may exceed half the shorter side: a radius of 30 on a 200 x 40 box becomes 20,
    // which gives fully round ends.
    corner = std::min(corner, std::min(r.w(), r.h()) / 2);
    if (radial && fill < 1) {
      // A pie large enough to cover the corners, clipped to the box.
      dl.PushClipRect(r.min, r.max, true);
      pieFill(dl, r.centre(), std::hypot(r.w(), r.h()) / 2 + 1, fill, col);
      dl.PopClipRect();
    } else {
      dl.AddRectFilled(r.min, r.max, col, corner);
    }
  } else if (!drawUiIcon(dl, shape, r.min, r.max, col, shade)) {
    // Only ever set, not cleared, so one flag can serve several calls; the caller does the
    // warning.
    unknown = true;
    dl.AddRectFilled(r.min, r.max, col);
  }

  if (horizontal && fill < 1) dl.PopClipRect();
}

// Turns the vertices added to `dl` from `first` on about `centre`, degrees clockwise on screen
// (framebuffer y points down, so clockwise is a growing angle).
void turnVertices(ImDrawList& dl, int first, ImVec2 centre, float degrees) {
  const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  for (int i = first; i < dl.VtxBuffer.Size; ++i) {
    ImVec2& p = dl.VtxBuffer[i].pos;
    const float x = p.x - centre.x, y = p.y - centre.y;
    p = {centre.x + x * c - y * s, centre.y + x * s + y * c};
  }
}

// Splits `text` into lines no wider than `width` (framebuffer pixels), keeping its newlines.
std::vector<std::string> wrapLines(ImFont* font, float size, const std::string& text, float width) {
  std::vector<std::string> lines;
  size_t from = 0;
  // The <= lets a trailing newline yield a last empty line: "a\n" gives two lines.
  while (from <= text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    const char* p = text.c_str() + from;
    const char* end = text.c_str() + nl;
    if (p == end) lines.emplace_back();
    while (p < end) {
      // A width of zero or less turns wrapping off, leaving only the text's own newlines.
      const char* cut =
          width > 0 ? font->CalcWordWrapPositionA(size / font->FontSize, p, end, width) : end;
      // Without this step p would stay where it is and the loop would not end.
      if (cut == p) cut = p + 1;  // a single glyph wider than the box
      std::string line(p, cut);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      p = cut;
      while (p < end && *p == ' ') ++p;
    }
    from = nl + 1;
  }
  return lines;
}

// `scale`: framebuffer pixels per reference pixel of this text (the screen's scale times the
// content scale of the rectangles above it).
void drawText(ImDrawList& dl, const Text& t, Rect r, float scale, const UiFonts& fonts,
              const Look& look) {
  if (t.text.empty() || t.fontSize <= 0) return;
  const float size = t.fontSize * scale;
  ImFont* font = fonts.pick(size, t.bold);
  std::vector<std::string> lines = wrapLines(font, size, t.text, r.w());
  const float lineH = size * 1.15f;
  // Centres the block of lines, then each line within its spacing. Two lines at size 20 take 23
  // pixels each, so the first starts 21.5 above the centre.
  float y = r.centre().y - lineH * static_cast<float>(lines.size()) / 2 + (lineH - size) / 2;
  const ImU32 col = pack(t.color, look);
  float lum = 0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b;
  // Light text over a busy 3D view reads better with a faint shadow under it.
  const bool shadow = lum > 0.55f;
  // The shadow's alpha follows the text's, so a label that fades out takes its shadow along.
  const ImU32 shadowCol = pack(Color{0, 0, 0, 0.35f * t.color.a}, look);
  const float off = std::max(1.0f, size * 0.05f);
  for (const std::string& line : lines) {
    // Each line is measured by itself because right and centre alignment depend on its own width.
    float w = font->CalcTextSizeA(size, 1e9f, 0, line.c_str()).x;
    float x = t.align == Text::Align::Left    ? r.min.x
              : t.align == Text::Align::Right ? r.max.x - w
                                              : r.centre().x - w / 2;
    if (shadow)
      dl.AddText(font, size, {x + off * 0.6f, y + look.sink + off}, shadowCol, line.c_str());
    dl.AddText(font, size, {x, y + look.sink}, col, line.c_str());
    y += lineH;
  }
}

void drawSlider(ImDrawList& dl, const Slider& s, Rect r, const UiScreen& screen,
                const UiFonts& fonts) {
  const float trackH = std::max(4.0f, r.h() * 0.28f);
  const float knobR = r.h() * 0.42f;
  const float cy = r.centre().y;
  // The knob's centre stays on the track's ends, so the track is inset by its radius.
  const float x0 = r.min.x + knobR, x1 = r.max.x - knobR;
  const float x = x0 + (x1 - x0) * s.fraction();
  const Look plain;
  dl.AddRectFilled({r.min.x, cy - trackH / 2}, {r.max.x, cy + trackH / 2}, pack(s.trackColor, plain),
                   trackH / 2);
  dl.AddRectFilled({r.min.x, cy - trackH / 2}, {x, cy + trackH / 2}, pack(s.fillColor, plain),
                   trackH / 2);
  dl.AddCircleFilled({x, cy + 2 * screen.scale}, knobR, pack(Color{0, 0, 0, 0.25f}, plain), 32);
  const float grow = s.held() ? 1.12f : 1.0f;
  dl.AddCircleFilled({x, cy}, knobR * grow, pack(s.knobColor, plain), 32);
  dl.AddCircleFilled({x, cy}, knobR * grow * 0.45f, pack(s.fillColor, plain), 24);
  // The suffix "none" hides the number altogether; an empty suffix still shows the bare value.
  if (s.suffix == "none") return;
  const std::string label = std::to_string(s.value()) + s.suffix;
  const float size = r.h() * 0.62f;
  ImFont* font = fonts.pick(size, true);
  // The value stands to the right of the slider's box, outside it, so the layout has to leave room
  // there.
  dl.AddText(font, size, {r.max.x + 18 * screen.scale, cy - size * 0.55f},
             pack(Color{1, 1, 1, 1}, plain), label.c_str());
}

}  // namespace

// Looks for one opaque, upright rectangle that covers the whole framebuffer. False means only that
// no such rectangle was found: several smaller ones that cover the screen together do not count.
bool hidesWholeScreen(const ImDrawList& list, ImVec2 pixels) {
  // ImGui's solid fills sample this one white texel, so a vertex with these coordinates and full
  // alpha is plain opaque colour.
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  auto opaqueWhite = [&](const ImDrawVert& v) {
    return ((v.col >> IM_COL32_A_SHIFT) & 0xff) == 0xff && v.uv.x == white.x && v.uv.y == white.y;
  };
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    // A clip rectangle smaller than the screen would cut the fill, and another texture may have
    // transparent parts, so such commands are passed over.
    if (cmd.UserCallback || cmd.TextureId != atlas || cmd.ClipRect.x > 0 || cmd.ClipRect.y > 0 ||
        cmd.ClipRect.z < pixels.x || cmd.ClipRect.w < pixels.y)
      continue;
    // A solid rectangle is four corners in two triangles: a b c, a c d.
    for (unsigned i = 0; i + 6 <= cmd.ElemCount; i += 3) {
      // Moves on one triangle at a time, so a rectangle is found after any number of single
      // triangles.
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset + i;
      if (idx[3] != idx[0] || idx[4] != idx[2]) continue;
      const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
      const ImDrawVert &a = v[idx[0]], &b = v[idx[1]], &c = v[idx[2]], &d = v[idx[5]];
      if (!opaqueWhite(a) || !opaqueWhite(b) || !opaqueWhite(c) || !opaqueWhite(d)) continue;
      // With the sides upright, a and c are opposite corners and their extremes give the whole
      // extent.
      const bool upright =
          a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y && d.pos.x == a.pos.x;
      if (upright && std::min(a.pos.x, c.pos.x) <= 0 && std::min(a.pos.y, c.pos.y) <= 0 &&
          std::max(a.pos.x, c.pos.x) >= pixels.x && std::max(a.pos.y, c.pos.y) >= pixels.y)
        return true;
    }
  }
  return false;
}

void UiPainter::paint(World& world, ImDrawList& dl, const UiScreen& screen, const UiFonts& fonts) {
  const Vec2 canvas = screen.canvasSize;
  forEachUiObjectInDrawOrder(world, [&](GameObject& o) {
    const Image* img = o.findComponent<Image>();
    const Text* text = o.findComponent<Text>();
    Button* button = o.findComponent<Button>();
    if (const Slider* slider = o.findComponent<Slider>(); slider && slider->isActiveAndEnabled())
      drawSlider(dl, *slider, toPixels(layoutBox(o, canvas), screen), screen, fonts);
    if (!(img && img->isActiveAndEnabled()) && !(text && text->isActiveAndEnabled())) {
      // A button without an image or text still has its countdown run, or the count would stay up
      // until it gained one.
      if (button && button->pressedFrames > 0) --button->pressedFrames;
      return;
    }
    Look look;
    // Starts at the object itself and climbs, so a label or icon inside an unusable button is
    // dimmed with it.
    for (const GameObject* a = &o; a; a = a->parent())
      if (const Button* b = a->findComponent<Button>();
          b && b->isActiveAndEnabled() && !b->usable()) {
        look.dim = 0.55f;
        look.grey = 0.7f;
        break;
      }
    // Read before the count goes down, so a value of 1 still gives one pressed frame.
    const bool pressed =
        button && button->isActiveAndEnabled() && button->usable() && button->pressedFrames > 0;
    if (button && button->pressedFrames > 0) --button->pressedFrames;

    Rect r = toPixels(layoutBox(o, canvas), screen);
    // Holds only the scales of the rectangles above; an object's own contentScale applies to its
    // children.
    const float scale = screen.scale * contentScaleOf(o);
    if (img && img->isActiveAndEnabled()) {
      Look imageLook = look;
      Rect ir = r;
      if (pressed) {
        imageLook.darken = 0.82f;
        // Shrinks by 3% of the shorter side at each edge: 1.5 pixels for a 100 x 50 button.
        float inset = std::min(ir.w(), ir.h()) * 0.03f;
        ir.min = {ir.min.x + inset, ir.min.y + inset};
        ir.max = {ir.max.x - inset, ir.max.y - inset};
      }
      const ImU32 col = pack(img->color, imageLook);
      const ImU32 shade = pack(
          Color{img->color.r * 0.35f, img->color.g * 0.35f, img->color.b * 0.35f, img->color.a},
          imageLook);
      bool unknown = false;
      // Marks where this image's vertices begin, so the rotation below leaves everything painted
      // earlier alone.
      const int firstVertex = dl.VtxBuffer.Size;
      if (button && button->isActiveAndEnabled() && !pressed && !isUiIcon(img->shape) &&
          img->color.a > 0.5f) {
        // A soft shadow below the button lifts it off the panel.
        Rect sr = ir;
        // Framebuffer y grows downwards, so adding the drop lowers the shadow.
        float drop = 4 * scale;
        sr.min.y += drop;
        sr.max.y += drop;
        drawShape(dl, *img, sr, scale, pack(Color{0, 0, 0, 0.22f * img->color.a}, look), 0,
                  unknown);
      }
      drawShape(dl, *img, ir, scale, col, shade, unknown);
      // Runs before the text is drawn, so the picture and its shadow turn while a label on the
      // same object stays level.
      if (img->rotation != 0) turnVertices(dl, firstVertex, ir.centre(), img->rotation);
      // insert reports true only for a new name, so a wrong shape is logged once and not on every
      // frame.
      if (unknown && warned_.insert(img->shape).second)
        log_.warning("Image on '" + o.path() + "': no shape named '" + img->shape +
                     "'; drawn as a rectangle");
    }
    if (text && text->isActiveAndEnabled()) {
      Look textLook = look;
      // The label moves down by the same 3% that the image shrinks by, so both appear pushed in
      // together.
      if (pressed) textLook.sink = std::min(r.w(), r.h()) * 0.03f;
      drawText(dl, *text, r, scale, fonts, textLook);
    }
  });
}

// Frames the laid-out box of each shown object that has a UiRect, buttons in green and the rest in
// yellow. It uses the same layout as paint but ignores rotation and the pressed inset, so the
// frame of a button is the area that takes its taps.
void UiPainter::paintOutlines(World& world, ImDrawList& dl, const UiScreen& screen) {
  forEachUiObjectInDrawOrder(world, [&](GameObject& o) {
    if (!o.findComponent<UiRect>()) return;
    Rect r = toPixels(layoutBox(o, screen.canvasSize), screen);
    ImU32 col =
        o.findComponent<Button>() ? IM_COL32(80, 255, 120, 200) : IM_COL32(255, 220, 60, 140);
    dl.AddRect(r.min, r.max, col, 0, 0, 1.0f);
  });
}

}  // namespace engine
