// The fixed memory areas that hold the game's pictures and the work buffer in
// which screens are composed.  Statically allocated, alive for the whole run.
#pragma once

#include <cstdint>

namespace tv {

constexpr int WORK_BUFFER_BYTES = 16390;  // a full screen image + 6 spare bytes
constexpr int SMALL_FONT_BYTES = 1692;
constexpr int FIGURE_AREA_BYTES = 10680;
constexpr int PICTURE_STORE_BYTES = 27824;

// Picture store layout (byte offsets).
constexpr int STORE_FIGURES = 0;          // 3 raw blocks 14 x 48
constexpr int STORE_NAME_BAND = 2016;     // raw block 72 x 16
constexpr int STORE_CHAMP_BANNER = 3168;  // "champ.dat"
constexpr int STORE_FONT0 = 7648;         // "mono.dat"
constexpr int STORE_FONT1 = 9184;         // "micprint.dat"
constexpr int STORE_NUMERALS = 10336;     // "num1.dat" / "num2.dat"
constexpr int STORE_BOARD = 16608;        // "bd1.dat" / "bd2.dat"
constexpr int STORE_PODIUM = 25808;       // first 2,016 bytes of "kg1.dat"

extern uint8_t work_buffer[WORK_BUFFER_BYTES];
extern uint8_t small_font_area[SMALL_FONT_BYTES];
extern uint8_t figure_area[FIGURE_AREA_BYTES];
extern uint8_t picture_store[PICTURE_STORE_BYTES];

}  // namespace tv
