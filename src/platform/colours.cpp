#include "platform/colours.h"

namespace platform {

namespace {

constexpr uint32_t RGBI[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The foreground colours of the two palettes, normal set: green, red, brown
// and cyan, magenta, light grey.  The bright set is the same plus intensity.
constexpr int FOREGROUND[2][3] = {{2, 4, 6}, {3, 5, 7}};

}  // namespace

uint32_t rgbi_colour(int index) { return RGBI[index & 15]; }

void shown_colours(int palette, int background, uint32_t out[4]) {
  const int bright = (background & 0x10) ? 8 : 0;
  out[0] = rgbi_colour(background & 15);
  for (int i = 0; i < 3; ++i) out[i + 1] = rgbi_colour(FOREGROUND[palette & 1][i] + bright);
}

}  // namespace platform
