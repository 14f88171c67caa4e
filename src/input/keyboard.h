// Keyboard input: polled key reading with a one-key look-ahead, END with its
// quit confirmation, F9 as the sound switch, and the untimed line editor.
#pragma once

#include <cstdint>

#include "input/typed_text.h"

namespace tv {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_F9 = 323;
constexpr int KEY_END = 335;

constexpr int SCAN_ESC = 0x01;
constexpr int SCAN_RETURN = 0x1C;
constexpr int SCAN_F9 = 0x43;
constexpr int SCAN_UP = 0x48;
constexpr int SCAN_DOWN = 0x50;
constexpr int SCAN_END = 0x4F;

int read_key_raw();
int key_available();
void flush_keys();
int read_key();
void confirm_quit(int x, int y, uint8_t* save_area);
int read_scan_code();
void enter_line(char* buffer, int x, int y, int size, int low, int high, int music);

// F9 in a key wait: toggles sound_on and, when `with_tune` is set, pauses the
// playing tune as the sound goes off and resumes it as the sound comes back.
void switch_sound(int with_tune);

}  // namespace tv
