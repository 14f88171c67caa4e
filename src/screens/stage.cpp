// The stage between the board screens: backdrop, podiums, figures, scores,
// names, and the highlight of a contestant who buzzed in.
#include "screens/stage.h"

#include <cstdio>
#include <cstring>

#include "state/state.h"
#include "graphics/graphics.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "sound/timer.h"

namespace tv {

// Each contestant's 16 x 24 name panel as last saved from the screen, redrawn by
// put_contestant_pieces and flashed by podium_animation.
uint8_t saved_name_panels[3][384];
// Each contestant's 12 x 8 score plate, saved together with the name panels.
uint8_t saved_score_plates[3][96];

namespace {

constexpr int BACKDROP_BYTES_PER_BANK = 2880;  // rows 0 to 71

void put_contestant_pieces(int k) {
  put_stored_block(24, 8 + 26 * k, 48, 14, STORE_FIGURES + PORTRAIT_BYTES * k);
  put_work_block(74, 8 + 26 * k, 8, 12, saved_score_plates[k]);
  put_work_block(88, 6 + 26 * k, 24, 16, saved_name_panels[k]);
}

}  // namespace

void prepare_stage() {
  clear_work_buffer();
  // Each bank holds every other screen row, so 36 rows per bank cover rows 0 to 71.
  std::memset(work_buffer, 0x11, BACKDROP_BYTES_PER_BANK);
  std::memset(work_buffer + 8192, 0x11, BACKDROP_BYTES_PER_BANK);
  for (int k = 0; k < 3; ++k) put_stored_block(72, 26 * k, 72, 28, STORE_PODIUM);
}

// Everything is composed in the work buffer first, so the screen changes in one copy.
void show_stage(int reset) {
  prepare_stage();
  for (int k = 0; k < 3; ++k) put_contestant_pieces(k);
  show_screen(reset);
}

void show_final_podium(int k) {
  prepare_stage();
  put_contestant_pieces(k);
  show_screen(1);
}

void save_score_plates() {
  for (int k = 0; k < 3; ++k) save_screen_block(74, 8 + 26 * k, 8, 12, saved_score_plates[k]);
}

void save_name_panels() {
  for (int k = 0; k < 3; ++k) save_screen_block(88, 6 + 26 * k, 24, 16, saved_name_panels[k]);
  save_score_plates();
}

// A k outside 0 to 2 clears no score box. Scores end near x = 81 within each podium: three
// characters at m = 0 start at 81 - 18 = 63.
void show_scores(int k) {
  if (k >= 0 && k <= 2) clear_box_short(38 + 104 * k, 80, 43);
  for (int m = 0; m < 3; ++m) draw_char(1, '$', 32 + 104 * m, 80, 3);
  for (int m = 0; m < 3; ++m) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(contestants[m].score));
    // Eight characters or more would run into the dollar sign: not drawn.
    if (n >= 1 && n <= 7) draw_string(1, text, 3, 81 - 6 * n + 104 * m, 81);
  }
}

void podium_animation(int k, int pause) {
  uint8_t inverted[384];
  // XOR with 0xAA flips the high bit of each two-bit pixel: colours 0 and 2 swap, 1 and 3 swap.
  for (int b = 0; b < 384; ++b) inverted[b] = saved_name_panels[k][b] ^ 0xAA;
  delay(3);
  look_at(k);
  const uint8_t(&row)[4][7] = animations[figures[k].picture & 7];
  int s = 0;
  bool done = false;
  for (int t = 0; t < 18; ++t) {
    if (s < 7 && row[0][s] == ANIMATION_END) done = true;
    if (!done && s < 7 && t > 2) {
      draw_frame(k, 0, s);
      ++s;
      // A step with no delay is followed at once by the next frame in the same tick.
      if (row[1][s - 1] == 0 && s < 7) {
        draw_frame(k, 0, s);
        ++s;
      }
      delay(3);
    }
    // Even ticks show the inverted panel, so the last tick (t = 17) puts back the saved one.
    put_screen_block(88, 6 + 26 * k, 24, 16, (t % 2 == 0) ? inverted : saved_name_panels[k]);
  }
  save_name_panels();
  if (pause != 0) delay(18);
}

void draw_podium_name(int k) {
  const char* name = contestants[k].name;
  int n = static_cast<int>(std::strlen(name));
  // Centred near x = 57 per podium: six letters at k = 0 start at 57 - 27 = 30.
  draw_text(0, name, mono == 1 ? 0 : 2, 57 + 104 * k - (4 * n + n / 2), 104);
}

}  // namespace tv
