// One font file made of arbitrary bytes, loaded into a slot and drawn with
// everywhere the text procedures can reach.  Shared by the font loader's
// fuzz target and the unit test that replays the inputs kept in
// tests/fuzz/font_regressions/, so both run exactly the same steps.
//
// Input layout: byte 0 chooses, the rest is the file.
//   bit 0 of byte 0: 0 = an ".esi" file, 1 = a SET file (".set")
//   bit 1 of byte 0: give the slot the game's style (1, 4, 1, 1) after loading
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/graphics.h"

namespace font_exercise {

constexpr int SLOT = 7;

// Every character code in turn (a NUL would end the string early).
inline const char* all_codes() {
  static char text[256];
  for (int i = 1; i < 256; ++i) text[i - 1] = static_cast<char>(i);
  text[255] = 0;
  return text;
}

struct Outcome {
  int load_result;      // what load_font gave
  std::string problem;  // empty when everything held
};

// Writes the file, loads it, draws, and gives the slot back.  The
// sanitizers report out-of-bounds access on their own; the problem text
// names what else went wrong.
inline Outcome run(const std::string& folder, const uint8_t* data, size_t size) {
  const uint8_t choice = size > 0 ? data[0] : 0;
  const std::string path = folder + ((choice & 1) ? "/font.set" : "/font.esi");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {1, "cannot write " + path};
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  std::string problem;
  tv::FontSlot& slot = tv::font_slots[SLOT];
  const int result = tv::load_font(SLOT, path.c_str());
  if (result == 0) {
    const tv::FontHeader& h = slot.header;
    if (!slot.glyphs) problem = "loaded without a glyph block";
    // Every glyph the lookup can reach must lie inside the block.
    if (h.glyph_count < 0 || h.glyph_count > 96 || h.height < 0 ||
        static_cast<long>(h.height) * h.row_bytes > h.glyph_bytes ||
        static_cast<long>(h.glyph_count) * h.glyph_bytes > static_cast<long>(slot.glyph_block_size))
      problem = "a loaded font whose glyphs reach past its block";
    if (problem.empty()) {
      if (choice & 2) tv::set_font_style(SLOT, 1, 4, 1, 1);
      // Single characters on and just off every edge and corner.
      static const int spots[][2] = {{0, 0}, {319, 199}, {-7, 203}, {316, -4}, {160, 100}};
      for (const auto& at : spots)
        for (int ch = 0; ch < 256; ++ch) tv::draw_char(SLOT, ch, at[0], at[1], ch & 3);
      // Whole strings in every direction from the corners, so the pen runs
      // off the screen (and wraps its 16-bit coordinates) on every side.
      static const int starts[][2] = {{2, 2}, {317, 197}};
      for (const auto& at : starts)
        for (int direction = 0; direction < 8; ++direction) {
          tv::set_text_position(at[0], at[1]);
          tv::draw_string_at_pen(SLOT, all_codes(), direction, 3);
          tv::set_text_position(at[0], at[1]);
          tv::draw_string_at_pen(SLOT, "A B  ~", direction, 1);
        }
    }
  } else {
    if (result < -8 || result > -5) problem = "unexpected load result " + std::to_string(result);
    if (slot.glyphs) problem = "a failed load left the slot filled";
  }

  std::free(slot.glyphs);
  slot = tv::FontSlot{};
  std::remove(path.c_str());
  return {result, problem};
}

}  // namespace font_exercise
