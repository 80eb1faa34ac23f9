/*
 * Turns an ad layout into ImGui draw commands, building each ad from plain shapes, icons and text.
 * paintAds picks a painter by the ad's size or kind; the painter sets up a Pen whose unit scales a
 * fixed design grid to the ad's box, and places its parts in grid coordinates. Nothing is
 * remembered between calls: the pressed look comes from the held list passed in. Shapes go down
 * back to front, so the order of calls decides what covers what, and each painter pops the clip
 * rectangles it pushes.
 */
#include "engine/ui/ad_painter.h"

#include <algorithm>
#include <string>

#include "engine/ui/ui_icons.h"

namespace engine {
namespace {

const Color kInk{0.06f, 0.09f, 0.16f, 1};
const Color kMuted{0.28f, 0.33f, 0.40f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBadge{0.96f, 0.72f, 0.0f, 1};
const Color kBadgeInk{0.24f, 0.18f, 0.0f, 1};
const Color kTestBadge{0.85f, 0.18f, 0.13f, 1};

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// Multiplies the colour's own opacity rather than replacing it, so a colour that is already
// translucent gets fainter still.
Color alpha(Color c, float a) {
  return {c.r, c.g, c.b, c.a * a};
}
ImU32 col(Color c) {
  return c.packedRGBA();
}

// Draws in an ad's own units: density-independent pixels from `origin`, `unit` framebuffer
// pixels each.
struct Pen {
  // Both are borrowed for the length of one paint call; the const methods below still write to the
  // draw list through this reference.
  ImDrawList& dl;
  const UiFonts& fonts;
  ImVec2 origin;
  float unit;

  ImVec2 at(float x, float y) const { return {origin.x + x * unit, origin.y + y * unit}; }
  void rect(float x0, float y0, float x1, float y1, Color c, float round = 0,
            ImDrawFlags flags = 0) const {
    dl.AddRectFilled(at(x0, y0), at(x1, y1), col(c), round * unit, flags);
  }
  // ImGui takes the corner colours clockwise from the top-left, hence top twice and then bottom
  // twice. This call has no rounding, so rounded corners need a separate shape.
  void gradient(float x0, float y0, float x1, float y1, Color top, Color bottom) const {
    dl.AddRectFilledMultiColor(at(x0, y0), at(x1, y1), col(top), col(top), col(bottom),
                               col(bottom));
  }
  void circle(float x, float y, float r, Color c) const {
    dl.AddCircleFilled(at(x, y), r * unit, col(c), 48);
  }
  void icon(const std::string& name, float cx, float cy, float size, Color c) const {
    ImVec2 a = at(cx - size / 2, cy - size / 2), b = at(cx + size / 2, cy + size / 2);
    // An icon that cannot be drawn leaves a disc of the same diameter in its place, so the mark is
    // never blank.
    if (!drawUiIcon(dl, name, a, b, col(c), col(alpha(kInk, 0.5f))))
      dl.AddCircleFilled(at(cx, cy), size / 2 * unit, col(c), 32);
  }
  // One line of text in the box [x0, x1] whose top is `top`, shrunk to fit the box's width;
  // `align` is -1 left, 0 centre, 1 right.
  void text(const std::string& s, float x0, float x1, float top, float size, bool bold, Color c,
            int align = -1) const {
    if (s.empty()) return;
    float px = size * unit;
    // The font is picked for the intended size and kept when the line is shrunk below.
    ImFont* font = fonts.pick(px, bold);
    float w = font->CalcTextSizeA(px, 1e9f, 0, s.c_str()).x;
    const float room = (x1 - x0) * unit;
    if (w > room && w > 0) {
      px *= room / w;
      w = room;
    }
    float x = align < 0   ? at(x0, 0).x
              : align > 0 ? at(x1, 0).x - w
                          : (at(x0, 0).x + at(x1, 0).x - w) / 2;
    // Centre the shrunk line on the line it was meant for.
    float y = at(0, top).y + (size * unit - px) / 2;
    dl.AddText(font, px, {x, y}, col(c), s.c_str());
  }
};

// Cuts a URL down to what stands between "://" and the next slash. Without a scheme it starts at
// the first character; without a slash it runs to the end, including any query.
std::string hostOf(const std::string& url) {
  size_t from = url.find("://");
  from = from == std::string::npos ? 0 : from + 3;
  size_t to = url.find('/', from);
  return url.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The "Ad" badge in the top-left corner of every ad; a test ad's says so in red.
void badge(const Pen& p, bool test, float x = 0, float y = 0, float scale = 1) {
  const float w = (test ? 46 : 20) * scale, h = 12 * scale;
  // Flush in the ad's corner only the inward corner is rounded; a badge set in from the edges is
  // rounded all round.
  p.rect(x, y, x + w, y + h, test ? kTestBadge : kBadge, 3 * scale,
         x == 0 && y == 0 ? ImDrawFlags_RoundCornersBottomRight : ImDrawFlags_RoundCornersAll);
  p.text(test ? "TEST AD" : "Ad", x, x + w, y + 1.2f * scale, 9.5f * scale, true,
         test ? kWhite : kBadgeInk, 0);
}

// The advertiser's mark: its icon in white on a tile of its colour.
void markTile(const Pen& p, const AdCreative& c, float x0, float y0, float size) {
  p.rect(x0, y0, x0 + size, y0 + size, c.accent, size * 0.24f);
  p.icon(c.icon, x0 + size / 2, y0 + size / 2, size * 0.62f, kWhite);
}

void button(const Pen& p, const std::string& label, float x0, float y0, float x1, float y1, Color c,
            float textSize, bool pressed) {
  const Color face = pressed ? mix(c, kInk, 0.25f) : c;
  // A faint copy two units lower makes the shadow, so it has to be drawn before the face.
  p.rect(x0, y0 + 2, x1, y1 + 2, alpha(kInk, 0.18f), (y1 - y0) / 2);
  p.rect(x0, y0, x1, y1, face, (y1 - y0) / 2);
  // Keeps the label off the pill's round ends: a button 27 units high and 84 wide leaves about 65
  // for text, and longer labels shrink.
  const float pad = (y1 - y0) * 0.35f;
  p.text(label, x0 + pad, x1 - pad, (y0 + y1) / 2 - textSize * 0.6f, textSize, true, kWhite, 0);
}

// 320 x 50: mark, advertiser and headline, call-to-action pill.
void paintBanner(ImDrawList& dl, const UiFonts& fonts, const AdOnScreen& ad, bool pressed) {
  const AdCreative& c = ad.creative;
  // The unit comes from the width alone, so the box must keep the 320:50 shape for the grid to
  // fill its height.
  Pen p{dl, fonts, {ad.box.x0, ad.box.y0}, ad.box.width() / 320};
  dl.PushClipRect(p.at(0, 0), p.at(320, 50), true);
  p.rect(0, 0, 320, 50, kWhite);
  p.rect(0, 49, 320, 50, alpha(kInk, 0.15f));
  markTile(p, c, 9, 7, 36);
  // The text column lies between the mark, which ends at 45, and the button, which starts at 228.
  p.text(c.advertiser, 53, 226, 8, 14, true, kInk);
  p.text(c.headline, 53, 226, 27, 12, false, kMuted);
  button(p, c.action, 228, 11, 312, 38, c.accent, 12, pressed);
  badge(p, c.test);
  // Drawn last so that the press darkens the whole banner, badge included.
  if (pressed) p.rect(0, 0, 320, 50, alpha(kInk, 0.08f));
  dl.PopClipRect();
}

// 300 x 250: a picture in the advertiser's colour over the text and a wide button.
void paintRectangle(ImDrawList& dl, const UiFonts& fonts, const AdOnScreen& ad, bool pressed) {
  const AdCreative& c = ad.creative;
  Pen p{dl, fonts, {ad.box.x0, ad.box.y0}, ad.box.width() / 300};
  // The first decorative circle below reaches past the top and right edges and would spill onto
  // the game without this clip.
  dl.PushClipRect(p.at(0, 0), p.at(300, 250), true);
  p.rect(0, 0, 300, 250, kWhite);
  p.gradient(0, 0, 300, 148, mix(c.accent, kWhite, 0.15f), mix(c.accent, kInk, 0.25f));
  p.circle(250, 24, 78, alpha(kWhite, 0.10f));
  // Its lower part crosses onto the white half, where white on white does not show.
  p.circle(30, 150, 56, alpha(kWhite, 0.08f));
  p.circle(150, 74, 38, kWhite);
  p.icon(c.icon, 150, 74, 44, c.accent);
  p.text(c.network, 150, 292, 5, 10, false, alpha(kWhite, 0.85f), 1);
  p.text(c.advertiser, 14, 286, 157, 17, true, kInk);
  p.text(c.headline, 14, 286, 180, 13, false, kMuted);
  button(p, c.action, 14, 206, 286, 238, c.accent, 14, pressed);
  p.rect(0, 249, 300, 250, alpha(kInk, 0.15f));
  badge(p, c.test);
  dl.PopClipRect();
}

// A full-screen interstitial: a card over a backdrop in the advertiser's colours.
void paintInterstitial(ImDrawList& dl, const UiFonts& fonts, const AdOnScreen& ad, bool pressed) {
  const AdCreative& c = ad.creative;
  const float W = ad.box.width(), H = ad.box.height();
  // The backdrop, in the screen's own units.
  Pen screen{dl, fonts, {0, 0}, 1};
  // Starts at the framebuffer's origin instead of the box's corner, which relies on a full-screen
  // box beginning at 0, 0.
  screen.gradient(0, 0, W, H, mix(c.accent, kInk, 0.45f), mix(c.accent, kInk, 0.8f));
  screen.circle(W * 0.12f, H * 0.85f, H * 0.45f, alpha(kWhite, 0.05f));
  screen.circle(W * 0.9f, H * 0.1f, H * 0.35f, alpha(kWhite, 0.06f));
  // The card: 320 x 400 units, 80% of the screen's height.
  const float unit = std::min(H * 0.8f / 400, W * 0.9f / 320);
  // The smaller ratio wins so the card fits both ways: 1920 x 1080 gives min(2.16, 5.4), a card
  // about 691 x 864 pixels, while in portrait the width limits it.
  Pen p{dl, fonts, {(W - 320 * unit) / 2, (H - 400 * unit) / 2}, unit};
  p.rect(0, 6, 320, 406, alpha(kInk, 0.35f), 20);
  p.rect(0, 0, 320, 400, kWhite, 20);
  p.gradient(0, 20, 320, 200, mix(c.accent, kWhite, 0.1f), mix(c.accent, kInk, 0.25f));
  // The gradient cannot be rounded, so it starts 20 units down and this strip in its top colour
  // supplies the card's round upper corners.
  p.rect(0, 0, 320, 40, mix(c.accent, kWhite, 0.1f), 20, ImDrawFlags_RoundCornersTop);
  // Holds the two circles inside the picture area; the second would otherwise run down to 248,
  // over the card's text.
  dl.PushClipRect(p.at(0, 0), p.at(320, 200), true);
  // Kept clear of the card's rounded top corners.
  p.circle(262, 150, 84, alpha(kWhite, 0.10f));
  p.circle(46, 188, 60, alpha(kWhite, 0.08f));
  dl.PopClipRect();
  p.circle(160, 100, 50, kWhite);
  p.icon(c.icon, 160, 100, 58, c.accent);
  p.text(c.advertiser, 20, 300, 216, 24, true, kInk, 0);
  p.text(c.headline, 20, 300, 250, 17, false, kMuted, 0);
  // Holding the ad anywhere but on the close button shows here, as the body counts as one part.
  button(p, c.action, 30, 296, 290, 346, c.accent, 19, pressed);
  p.text(hostOf(c.url), 20, 300, 364, 12, false, alpha(kMuted, 0.8f), 0);
  // The ad's marks in the screen's top-left corner.
  const float u = ad.density;
  // Uses the screen's density rather than the card's unit, so these marks keep their size however
  // the card is scaled.
  Pen corner{dl, fonts, {0, 0}, u};
  badge(corner, c.test, 14, 14, 1.4f);
  // Starts 8 units after the badge, whose width depends on its wording: 86.4 for a test ad, 50
  // otherwise.
  corner.text(c.network, (c.test ? 14 + 46 * 1.4f : 14 + 20 * 1.4f) + 8, 400, 15, 14, false,
              alpha(kWhite, 0.8f));
}

// A full-screen video: the advertiser's film in a 16:9 frame, its name and button below.
void paintVideo(ImDrawList& dl, const UiFonts& fonts, const AdOnScreen& ad, bool pressed) {
  const AdCreative& c = ad.creative;
  const float W = ad.box.width(), H = ad.box.height();
  Pen screen{dl, fonts, {0, 0}, 1};
  screen.rect(0, 0, W, H, Color{0.04f, 0.06f, 0.09f, 1});
  // The frame: 320 x 180 units, two thirds of the screen's height.
  const float unit = std::min(H * 0.64f / 180, W * 0.92f / 320);
  // Centres the frame together with the 64 units kept for the row below it. At 1920 x 1080 the
  // unit is 3.84, the frame about 1229 x 691 and this about 71.5.
  const float top = (H - 180 * unit - 64 * unit) / 2;
  Pen p{dl, fonts, {(W - 320 * unit) / 2, top}, unit};
  p.gradient(0, 0, 320, 180, mix(c.accent, kWhite, 0.2f), mix(c.accent, kInk, 0.45f));
  dl.PushClipRect(p.at(0, 0), p.at(320, 180), true);
  p.circle(250, 20, 110, alpha(kWhite, 0.10f));
  p.circle(60, 190, 90, alpha(kWhite, 0.07f));
  p.circle(160, 78, 40, alpha(kWhite, 0.95f));
  p.icon(c.icon, 160, 78, 46, c.accent);
  p.text(c.headline, 16, 304, 134, 20, true, kWhite, 0);
  // How far the film has played, drawn as a still.
  p.rect(0, 176, 320, 180, alpha(kWhite, 0.25f));
  // A fixed 208 of 320 units, 65%; it does not advance.
  p.rect(0, 176, 208, 180, kWhite);
  // Must come before the row below, which lies wholly outside the frame and would be clipped away.
  dl.PopClipRect();
  // Below the frame: mark, advertiser, address and the button.
  markTile(p, c, 0, 194, 44);
  p.text(c.advertiser, 54, 200, 196, 16, true, kWhite);
  p.text(hostOf(c.url), 54, 200, 218, 12, false, alpha(kWhite, 0.6f));
  button(p, c.action, 206, 198, 320, 234, c.accent, 14, pressed);
  const float u = ad.density;
  Pen corner{dl, fonts, {0, 0}, u};
  badge(corner, c.test, 14, 14, 1.4f);
  corner.text(c.network, (c.test ? 14 + 46 * 1.4f : 14 + 20 * 1.4f) + 8, 400, 15, 14, false,
              alpha(kWhite, 0.8f));
}

void paintCloseButton(ImDrawList& dl, const PixelBox& box, bool pressed) {
  const ImVec2 centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  const float r = box.width() / 2;
  dl.AddCircleFilled(centre, r, col(alpha(kInk, pressed ? 0.85f : 0.6f)), 40);
  // The ring is at least one pixel thick so that it stays visible on a small button.
  dl.AddCircle(centre, r - 1, col(alpha(kWhite, 0.7f)), 40, std::max(1.0f, r * 0.07f));
  // The icon's corners lie about 0.74 of the radius from the centre, so it stays within the disc.
  const float inset = r * 0.52f;
  drawUiIcon(dl, "close", {centre.x - inset, centre.y - inset},
             {centre.x + inset, centre.y + inset}, col(kWhite), col(kInk));
}

}  // namespace

void paintAds(ImDrawList& dl, const AdLayout& layout, const UiFonts& fonts,
              const std::vector<AdLayout::Hit>& held) {
  // Part and place must both match, so holding the close button does not also press the ad's body.
  auto isHeld = [&](AdLayout::Part part, const AdPlace& place) {
    return std::find(held.begin(), held.end(), AdLayout::Hit{part, place}) != held.end();
  };
  for (const AdOnScreen& ad : layout.banners) {
    const bool pressed = isHeld(AdLayout::Part::Banner, ad.place);
    if (ad.place.size == AdSize::Banner)
      paintBanner(dl, fonts, ad, pressed);
    else
      paintRectangle(dl, fonts, ad, pressed);
  }
  // The close button's box has meaning only with a full-screen ad, so it is not read past this
  // point without one.
  if (!layout.fullScreen) return;
  const AdOnScreen& full = *layout.fullScreen;
  const bool pressed = isHeld(AdLayout::Part::FullScreenBody, full.place);
  if (full.place.kind == AdPlace::Kind::Video)
    paintVideo(dl, fonts, full, pressed);
  else
    paintInterstitial(dl, fonts, full, pressed);
  // Last, so that no part of the ad covers it.
  paintCloseButton(dl, layout.closeButton, isHeld(AdLayout::Part::CloseButton, full.place));
}

}  // namespace engine
