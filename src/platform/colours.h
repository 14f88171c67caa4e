// The colours the colour adapter shows, and the screen memory read back as
// pixels.  Shared by the window, the screenshots and the tests.
#pragma once

#include <cstdint>

namespace platform {

// One of the adapter's sixteen RGBI colours as 0xRRGGBB (6 = brown, shown as
// dark yellow with its green halved, the way the adapter's monitor shows it).
uint32_t rgbi_colour(int index);

// The four colours shown for pixel values 0..3 in the four-colour mode with
// this palette number and background value: value 0 is the background (bits
// 0-3), bit 4 picks the bright set of the palette's three colours.
void shown_colours(int palette, int background, uint32_t out[4]);

// The pixel value 0..3 at (x, y) of a screen image in the two-bank layout.
inline int screen_pixel(const uint8_t* memory, int x, int y) {
  const uint8_t byte = memory[(y & 1) * 8192 + (y >> 1) * 80 + (x >> 2)];
  return (byte >> (6 - 2 * (x & 3))) & 3;
}

}  // namespace platform
