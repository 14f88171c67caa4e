// The built-in 8 x 8 font ("IBMROM"): characters 33 to 127 in the PC's
// layout, 8 bytes a character, top row first, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace tv {

constexpr int BUILTIN_FIRST_CODE = 33;
constexpr int BUILTIN_GLYPHS = 95;

// Writes the 760-byte glyph block (BUILTIN_GLYPHS x 8 bytes).
void builtin_font_glyphs(uint8_t* block);

}  // namespace tv
