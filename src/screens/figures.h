// The contestants' figures: portraits during setup, then each character's
// picture file with its frames and two animations.
#pragma once

#include <cstdint>

namespace tv {

constexpr int PICTURES = 8;
constexpr int MAX_FRAMES = 12;
constexpr int ANIMATION_END = 20;

struct Frame {
  uint16_t offset;  // of the frame's image record in the picture file
  int8_t dx, dy;
};

struct PictureInfo {
  const char* file;
  uint16_t bytes;
  int8_t x_shift;
  int8_t frame_count;
  Frame frames[MAX_FRAMES];
};

extern const PictureInfo pictures[PICTURES];
// For each picture: rows 0 and 2 are animations (frame numbers, 20 ends one
// early), rows 1 and 3 their timings in delay units.
extern const uint8_t animations[PICTURES][4][7];

struct FigureState {
  int16_t picture;
  int32_t picture_start;
  int16_t x_shift;
};
extern FigureState figures[3];

void draw_portrait(int contestant, int gender, int character);
void load_figure_pictures();
void draw_frame(int contestant, int row, int step);
void look_at(int contestant);
void react(int contestant, int kind);

}  // namespace tv
