// The board screen: categories, values, the strips under the board, the
// flashing choices, the big value, the clue screen and the correct response.
#pragma once

namespace tv {

void draw_board(const char (*names)[50]);
void redraw_board();
void show_board_screen();
void draw_category_names(const char (*names)[50]);
void draw_small_text(int y, int x, const char* text, int spacing, int extra_budget);
void flash_category(int category);
void flash_value(int row);
void show_phrase_strip();
// The value of a square in big numerals, composed in the work buffer.
void compose_big_value(int which_round, int row);
void show_clue_screen(const char* clue, int colour, int category, int row);
void show_correct_response(int category, int row);

// The value label shown with a clue ("          $100" …), indexed [round][row].
extern const char* const value_label_texts[2][5];

}  // namespace tv
