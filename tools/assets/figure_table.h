// The figure pictures' frame and animation tables, as the game uses them (one
// copy, in src/screens/figure_tables.cpp): where each frame's image record
// starts in its picture file and where it is drawn inside the 56 x 48 figure
// area.  The builder fills each record to the next offset exactly, so these
// numbers decide every frame's size.
#pragma once

#include "screens/figures.h"

namespace assets {

constexpr int FIGURE_W = 56, FIGURE_H = 48;
constexpr int FIGURE_PICTURES = tv::PICTURES;
constexpr int FIGURE_MAX_FRAMES = tv::MAX_FRAMES;
constexpr int ANIMATION_STOP = tv::ANIMATION_END;

using FrameSpot = tv::Frame;
using FigurePicture = tv::PictureInfo;

inline const auto& FIGURES = tv::pictures;
inline const auto& ANIMATIONS = tv::animations;

}  // namespace assets
