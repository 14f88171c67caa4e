// The contestants' figures and their animations.
#include "screens/figures.h"

#include <cstdio>

#include "game/fatal.h"
#include "graphics/graphics.h"
#include "platform/files.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/timer.h"

namespace tv {

// Frame records of each character's picture file: (offset, dx, dy).  Frame 0
// is the whole figure at rest, frames 1 and 2 the poses turned right and left.
const PictureInfo pictures[PICTURES] = {
    {"kvp1.dat", 3456, 0, 9,
     {{0, 0, 0}, {676, 8, 0}, {1000, 8, 0}, {1324, 16, 0}, {1520, 0, 16}, {1972, 0, 16},
      {2424, 8, 0}, {2768, 8, 0}, {3112, 8, 0}}},
    {"kvp2.dat", 2216, 8, 10,
     {{0, 0, 0}, {388, 0, 0}, {648, 0, 0}, {908, 0, 0}, {1168, 0, 32}, {1300, 0, 32},
      {1432, 0, 0}, {1692, 0, 32}, {1824, 0, 0}, {2084, 0, 32}}},
    {"kvp3.dat", 2924, 0, 11,
     {{0, 0, 0}, {580, 8, 0}, {776, 8, 0}, {972, 8, 0}, {1168, 0, 24}, {1460, 8, 0},
      {1656, 0, 24}, {1948, 8, 0}, {2144, 0, 24}, {2436, 8, 0}, {2632, 0, 24}}},
    {"kvp4.dat", 2924, 0, 11,
     {{0, 0, 0}, {676, 8, 0}, {824, 8, 0}, {972, 8, 0}, {1120, 0, 24}, {1460, 8, 0},
      {1608, 0, 24}, {1948, 8, 0}, {2096, 0, 24}, {2436, 8, 0}, {2584, 0, 24}}},
    {"kvp5.dat", 3456, 0, 12,
     {{0, 0, 0}, {580, 0, 0}, {824, 0, 0}, {1068, 0, 0}, {1312, 0, 24}, {1604, 0, 0},
      {1848, 0, 24}, {2140, 0, 0}, {2384, 0, 24}, {2676, 0, 0}, {2920, 0, 24}, {3212, 0, 0}}},
    {"kvp6.dat", 3006, 0, 11,
     {{0, 0, 0}, {580, 8, 0}, {848, 8, 0}, {1182, 8, 0}, {1442, 0, 32}, {1638, 8, 0},
      {1898, 0, 32}, {2094, 8, 0}, {2354, 0, 32}, {2550, 8, 0}, {2810, 0, 32}}},
    {"kvp7.dat", 3560, 8, 10,
     {{0, 0, 0}, {484, 0, 0}, {808, 0, 0}, {1132, 0, 0}, {1456, 0, 32}, {1620, 0, 0},
      {1944, 0, 32}, {2108, 0, 0}, {2592, 0, 0}, {3076, 0, 0}}},
    {"kvp8.dat", 3532, 0, 11,
     {{0, 0, 0}, {676, 8, 0}, {1000, 8, 0}, {1324, 8, 0}, {1648, 0, 32}, {1876, 8, 0},
      {2200, 0, 32}, {2428, 8, 0}, {2752, 0, 32}, {2980, 8, 0}, {3304, 0, 32}}},
};

const uint8_t animations[PICTURES][4][7] = {
    {{3, 4, 5, 4, 5, 0, 20}, {5, 5, 5, 5, 5, 5, 5}, {6, 7, 8, 7, 6, 20, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 4, 5, 4, 5, 4, 5}, {5, 5, 5, 5, 5, 5, 5}, {6, 7, 8, 9, 6, 7, 5}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 4, 5, 6, 4, 3, 8}, {5, 5, 5, 5, 5, 5, 5}, {7, 8, 9, 10, 20, 0, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 4, 5, 6, 4, 3, 5}, {5, 5, 5, 5, 5, 5, 5}, {7, 8, 9, 10, 6, 20, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 4, 5, 6, 3, 4, 20}, {5, 5, 0, 5, 0, 5, 5}, {7, 8, 9, 10, 11, 20, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 4, 6, 4, 6, 5, 20}, {5, 5, 5, 5, 5, 5, 5}, {7, 8, 10, 9, 8, 20, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 5, 4, 6, 3, 20, 0}, {5, 5, 5, 5, 5, 5, 5}, {7, 8, 9, 8, 0, 20, 0}, {5, 5, 5, 5, 5, 5, 5}},
    {{3, 5, 4, 6, 3, 20, 0}, {5, 5, 5, 5, 5, 5, 5}, {7, 8, 10, 8, 10, 9, 0}, {5, 5, 5, 5, 5, 5, 5}},
};

FigureState figures[3];

namespace {

int picture_of(int k) { return figures[k].picture & 7; }

// Draws frame f of contestant k's picture.  The record comes from a data
// file: one that would reach past its file or off the figure's place on the
// screen is not drawn, rather than read or written out of bounds.
void put_frame(int k, int f) {
  const PictureInfo& info = pictures[picture_of(k)];
  if (f < 0 || f >= info.frame_count) return;
  const Frame& frame = info.frames[f];
  const uint8_t* record = figure_area + figures[k].picture_start + frame.offset;
  int end = (f + 1 < info.frame_count) ? info.frames[f + 1].offset : info.bytes;
  int width_bits = record[0] | (record[1] << 8);
  int height = record[2] | (record[3] << 8);
  int x = 32 + 104 * k + figures[k].x_shift + frame.dx;
  int y = 24 + frame.dy;
  if (height < 1 || 4 + (width_bits + 7) / 8 * height > end - frame.offset) return;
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
