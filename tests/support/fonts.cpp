/*
 * Frees a font slot's glyph block and resets the slot to its default value.
 */
#include "support/fonts.h"

#include <cstdlib>

#include "graphics/graphics.h"

namespace test_fonts {

void release_slot(int slot) {
  std::free(tv::font_slots[slot].glyphs);
  tv::font_slots[slot] = tv::FontSlot{};
}

}  // namespace test_fonts
