// The contestants' figures and their animations.
#include "screens/figures.h"

#include <algorithm>
#include <cstdio>

#include "screens/fatal.h"
#include "graphics/graphics.h"
#include "platform/files.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/timer.h"

namespace tv {

FigureState figures[3];

namespace {

int picture_of(int k) { return figures[k].picture & 7; }

// Draws frame f of contestant k's picture.  The record comes from a data
// file: one that would reach past the end of its file's bytes (or of the
// figure area) or off the figure's place on the screen is not drawn, rather
// than read or written out of bounds.  The next frame's offset is no limit:
// how a picture file lays out its records is the artwork's business.
void put_frame(int k, int f) {
  const PictureInfo& info = pictures[picture_of(k)];
  if (f < 0 || f >= info.frame_count) return;
  const Frame& frame = info.frames[f];
  const int start = figures[k].picture_start + frame.offset;
  const int end = std::min(figures[k].picture_start + info.bytes, FIGURE_AREA_BYTES);
  if (start < 0 || end - start < 4) return;
  const uint8_t* record = figure_area + start;
  int width_bits = record[0] | (record[1] << 8);
  int height = record[2] | (record[3] << 8);
  int x = 32 + 104 * k + figures[k].x_shift + frame.dx;
  int y = 24 + frame.dy;
  if (height < 1 || 4 + (width_bits + 7) / 8 * height > end - start) return;
  if (x + width_bits / 2 > 320 || y + height > 200) return;
  put_image(x, y, record, IMAGE_COPY);
}

}  // namespace

void draw_portrait(int k, int g, int c) {
  g &= 1;
  c &= 3;
  put_screen_block(24, 8 + 26 * k, 48, 14,
                   figure_area + PODIUM_BYTES + 4 * PORTRAIT_BYTES * g + PORTRAIT_BYTES * c);
  figures[k].picture = static_cast<int16_t>(4 * g + c);
}

void load_figure_pictures() {
  for (int k = 0; k < 3; ++k)
    save_screen_block(24, 8 + 26 * k, 48, 14, work_buffer + PORTRAIT_BYTES * k);
  store_bytes(work_buffer, STORE_FIGURES, 3 * PORTRAIT_BYTES);
  timer_stop();
  int position = 0;
  for (int k = 0; k < 3; ++k) {
    const PictureInfo& info = pictures[picture_of(k)];
    figures[k].picture_start = position;
    if (platform::read_file(info.file, figure_area + position, info.bytes) < 0) {
      char line[64];
      std::snprintf(line, sizeof line, "Error opening file %s", info.file);
      fatal_error_in_graphics(line);
    }
    position += info.bytes;
    figures[k].x_shift = info.x_shift;
  }
  timer_start();
  save_name_panels();
}

void draw_frame(int k, int a, int s) {
  if (a < 0 || a > 3 || s < 0 || s > 6) return;
  put_frame(k, animations[picture_of(k)][a][s]);
}

void look_at(int k) {
  for (int m = 0; m < 3; ++m) {
    if (m == k) continue;
    put_frame(m, m > k ? 2 : 1);
  }
}

void react(int k, int kind) {
  int a = 2 * kind;
  look_at(k);
  delay(3);
  for (int s = 0; s < 7 && animations[picture_of(k)][a][s] != ANIMATION_END; ++s) {
    draw_frame(k, a, s);
    int d = animations[picture_of(k)][a + 1][s];
    if (d != 0) delay(d);
  }
  delay(9);
}

}  // namespace tv
