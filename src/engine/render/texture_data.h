// The procedural textures materials name, made on the CPU (no GL here).
//
// Each is kTextureSize pixels square, RGBA, and tiles seamlessly (the right edge continues
// into the left, the top into the bottom), so any texture offset and scale is valid. They
// carry their own colours; a material's base colour tints them (white leaves them as they are).
//   "asphalt"    dark grey road surface with grain
//   "concrete"   light grey slabs with joints (two by two per tile)
//   "bay-lines"  asphalt with painted white bay lines: half a side line along each side edge
//                (so tiles side by side share one line) and a back line along the top (v = 1)
//   "grass"      mottled green with blades
//   "kerb"       red and white stripes across U, one of each per tile
//   "hazard"     yellow and black diagonal stripes
//   "arrows"     white chevrons pointing towards +V on dark grey, two per tile
//   "facade"     a building wall with a four-by-four grid of windows
//   "paving"     pavement flags in a staggered bond, four by four per tile
//   "brick"      red brickwork in running bond, eight courses per tile
//   "corrugated" ridged sheet steel (a container's side), sixteen ridges across U, light grey
//                to be tinted, with patches of grime
//   "hatching"   asphalt with painted white diagonal stripes (a keep-clear area)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kTextureSize = 256;

struct TextureImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from v = 0 upwards, 4 bytes per pixel
  // The smaller mipmap levels, each half the size of the one before, down to 1 x 1 (made here
  // rather than by the GL driver, which on a software rasteriser compiles a shader for it).
  std::vector<std::vector<uint8_t>> mipmaps;
};

// Fills `image.mipmaps` by averaging each 2 x 2 block of the level above.
void buildMipmaps(TextureImage& image);

const std::vector<std::string>& proceduralTextureNames();
// The index of `name` in proceduralTextureNames(), or -1 (empty names and unknown ones).
int proceduralTextureIndex(std::string_view name);
// Texture `index` of proceduralTextureNames(), with its mipmaps.
TextureImage buildProceduralTexture(int index);
// Every texture of proceduralTextureNames(), in that order, made on a thread each. Touches no
// GL and no engine state, so it may run on a thread of its own while the window opens.
std::vector<TextureImage> buildAllProceduralTextures();

}  // namespace engine
