// Screen composition: block copies between the screen, the work buffer, the
// picture store and plain buffers; the bitmap message fonts; bands of text;
// and the small direct-text helpers.
#pragma once

#include <cstdint>

namespace tv {

void clear_work_buffer();
void show_screen(int reset);
void put_screen_block(int y, int column, int rows, int width, const uint8_t* source);
void save_screen_block(int y, int column, int rows, int width, uint8_t* destination);
void put_work_block(int y, int column, int rows, int width, const uint8_t* source);
void put_stored_block(int y, int column, int rows, int width, int store_offset);
void store_bytes(const uint8_t* source, int store_offset, int count);
void fetch_bytes(int store_offset, uint8_t* destination, int count);

void buffer_char(int font, int ch, int x, int y, int colour);
void buffer_text(int font, const char* text, int colour, int x, int y);
void show_band(int y, int lines, int line_height);

void draw_text(int slot, const char* text, int colour, int x, int y);
int text_half_width(const char* text);
void clear_box(int x, int y, int w);
void clear_box_short(int x, int y, int w);
void paint_box(int x, int y, int w, int colour);
void set_game_mode();

}  // namespace tv
