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

namespace tv {

// Board pieces inside the picture store (offsets from STORE_BOARD).
constexpr int BOARD_EDGE = 0;             // raw block 1 x 152
constexpr int BOARD_HEADER = 152;         // raw block 12 x 32
constexpr int BOARD_SQUARE = 536;         // raw block 12 x 24
constexpr int BOARD_LABELS = 824;         // five raw blocks 12 x 8
constexpr int BOARD_LABEL_BYTES = 96;
constexpr int BOARD_CATEGORY_STRIP = 1304;  // raw block 80 x 32
constexpr int BOARD_VALUE_STRIP = 3864;     // raw block 80 x 32
constexpr int BOARD_BLANK_TILE = 6424;      // raw block 12 x 18
constexpr int BOARD_PHRASE_STRIP = 6640;    // raw block 80 x 32
constexpr int BOARD_FILE_BYTES = 9200;
constexpr int MONO_LABELS_BYTES = 480;

constexpr int NUMERAL_BYTES = 896;  // raw block 14 x 64
constexpr int NUMERAL_DOLLAR = 6;   // block 6 is the dollar sign, block 0 the zero
constexpr int NUMERALS_FILE_BYTES = 6272;

constexpr int PODIUM_BYTES = 2016;      // raw block 28 x 72
constexpr int PORTRAIT_BYTES = 672;     // raw block 14 x 48
constexpr int KG1_FILE_BYTES = 7392;

// The loaders.  Each ends the program with its own line when a file is missing.
void load_start_pictures();
void load_fonts();
void load_round_one_pictures();
void load_round_two_pictures();
void show_logo();
void show_double_title();
void show_final_title();

}  // namespace tv
