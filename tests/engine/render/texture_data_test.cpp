// The procedural textures: they tile without a seam and their mipmaps keep their colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/texture_data.h"

namespace {

// Builds the procedural textures by index and checks their raw RGBA bytes. The parametrised tests
// run once for each name the engine lists, while the others pick one texture by name or make a
// small image by hand. Pixel reads at a column and row share one helper, which takes rows packed
// without padding at four bytes a pixel: column 2 of row 1 in a 256 wide image starts at byte
// 1032. It checks no bounds, so a caller keeps x and y inside the image.
const uint8_t* pixel(const engine::TextureImage& t, int x, int y) {
  return &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
}

// Adds the red, green and blue gaps and leaves alpha out, so the result runs from 0 to 765. The
// bytes are promoted to int before the subtraction, so 10 - 20 gives -10 and does not wrap.
int difference(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class Textures : public ::testing::TestWithParam<std::string> {};

TEST_P(Textures, TileWithoutASeam) {
  engine::TextureImage t =
      engine::buildProceduralTexture(engine::proceduralTextureIndex(GetParam()));
  ASSERT_EQ(t.width, engine::kTextureSize);
  ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.width) * t.height * 4);
  // Across the wrap (last column to first, top row to bottom) neighbours differ no more than
  // the most different neighbouring columns (rows) inside: a seam would stand out as a jump.
  const int n = t.width;
  // Compares two whole columns, or two whole rows, pixel by pixel. Both directions count to n, the
  // width, so the image has to be square.
  auto line = [&](bool columns, int a, int b) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
      sum += columns ? difference(pixel(t, a, i), pixel(t, b, i))
                     : difference(pixel(t, i, a), pixel(t, i, b));
    return sum;
  };
  for (bool columns : {true, false}) {
    double inside = 0;
    for (int j = 1; j < n; ++j) inside = std::max(inside, line(columns, j - 1, j));
    // The 15 percent of slack lets the wrap be slightly rougher than the roughest pair inside.
    EXPECT_LE(line(columns, n - 1, 0), inside * 1.15) << (columns ? "left/right" : "top/bottom");
  }
}

TEST_P(Textures, MipmapsHalveDownToOnePixelAndKeepTheAverageColour) {
  engine::TextureImage t =
      engine::buildProceduralTexture(engine::proceduralTextureIndex(GetParam()));
  // The full-size image is not in this list: 128, 64, 32, 16, 8, 4, 2 and 1 make the eight.
  ASSERT_EQ(t.mipmaps.size(), 8u) << "256 -> 128 -> ... -> 1";
  EXPECT_EQ(t.mipmaps.back().size(), 4u);
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    // Starting at c and stepping by four stays on one channel, so each colour is averaged apart
    // from the others.
    for (size_t i = static_cast<size_t>(c); i < t.rgba.size(); i += 4) sum += t.rgba[i];
    double mean = sum / (t.rgba.size() / 4);
    EXPECT_NEAR(t.mipmaps.back()[static_cast<size_t>(c)], mean, 2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Textures, ::testing::ValuesIn(engine::proceduralTextureNames()),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so "bay-lines" has to become "bay_lines".
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST(ProceduralTextures, KerbStripesAreRedThenWhiteAcrossU) {
  engine::TextureImage t = engine::buildProceduralTexture(engine::proceduralTextureIndex("kerb"));
  // The quarter points are the middles of the two halves, columns 64 and 192 of 256, well away
  // from the edge between the stripes.
  const uint8_t* red = pixel(t, t.width / 4, t.height / 2);
  const uint8_t* white = pixel(t, 3 * t.width / 4, t.height / 2);
  EXPECT_GT(red[0], red[1] + 80);
  EXPECT_GT(white[1], 200);
  EXPECT_GT(white[2], 200);
}

TEST(ProceduralTextures, BayLinesArePaintedAtTheSidesAndTheBackOnAsphalt) {
  engine::TextureImage t =
      engine::buildProceduralTexture(engine::proceduralTextureIndex("bay-lines"));
  auto lum = [&](int x, int y) {
    const uint8_t* p = pixel(t, x, y);
    return (p[0] + p[1] + p[2]) / 3;
  };
  const int n = t.width;
  EXPECT_GT(lum(1, n / 2), 170) << "half a side line at the left edge";
  EXPECT_GT(lum(n - 2, n / 2), 170) << "and at the right";
  // Rows count upwards here, so n - 5 lies just under the top edge.
  EXPECT_GT(lum(n / 2, n - 5), 170) << "the back line along the top";
  EXPECT_LT(lum(n / 2, n / 2), 130) << "asphalt in the bay";
}

TEST(ProceduralTextures, NamesAreLookedUpExactly) {
  EXPECT_EQ(engine::proceduralTextureIndex(""), -1);
  EXPECT_EQ(engine::proceduralTextureIndex("Asphalt"), -1);
  EXPECT_EQ(engine::proceduralTextureIndex("asphalt"), 0);
  // -1 is what the lookup gives for an unknown name, so an unchecked lookup ends in an exception.
  EXPECT_THROW(engine::buildProceduralTexture(-1), std::out_of_range);
  EXPECT_EQ(engine::buildAllProceduralTextures().size(), engine::proceduralTextureNames().size());
}

TEST(Mipmaps, AnOddSizedImageStillEndsAtOnePixel) {
  engine::TextureImage t;
  t.width = 5;
  t.height = 3;
  // With every byte at 200, any correct average is 200 again, even where an odd row or column has
  // no partner.
  t.rgba.assign(5 * 3 * 4, 200);
  engine::buildMipmaps(t);
  ASSERT_EQ(t.mipmaps.size(), 2u);  // 5x3 -> 2x1 -> 1x1
  EXPECT_EQ(t.mipmaps[0].size(), 2u * 1 * 4);
  EXPECT_EQ(t.mipmaps[1].size(), 4u);
  EXPECT_EQ(t.mipmaps[1][0], 200);
}

}  // namespace
