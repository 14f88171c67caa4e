// Keyboard input: every key the game reads comes through here.
//
// Keys are polled, never read in the background.  A one-byte look-ahead lets
// key_available test for a key without losing it.  Every wait hands control
// to platform::idle between polls, which keeps the window alive and, headless,
// moves the virtual clock on.
#include "input/keyboard.h"

#include "state/state.h"
#include "screens/title.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "sound/timer.h"
#include "sound/tunes.h"

namespace tv {

namespace {

int16_t pending = 0;
int16_t pending_code = 0;

// Where the quit box goes when read_key opens it.
constexpr int QUIT_BOX_X = 55;
constexpr int QUIT_BOX_Y = 65;

constexpr int CELL = 9;          // editor character cell, spaces included
constexpr int LINE_LIMIT = 305;  // no character cell may begin here or beyond

void draw_cursor(int x, int y, int colour) { fill_rect(x, y - 7, x + 7, y, colour); }

}  // namespace

int read_key_raw() {
  if (pending) {
    pending = 0;
    return pending_code;
  }
  for (;;) {
    int byte = platform::poll_console_byte();
    if (byte >= 0) return byte & 0xFF;
    platform::idle();
  }
}

int key_available() {
  if (pending) return 1;
  int byte = platform::poll_console_byte();
  if (byte < 0) {
    pending = 0;
    return 0;
  }
  pending_code = static_cast<int16_t>(byte & 0xFF);
  pending = 1;
  return 1;
}

void flush_keys() {
  while (key_available()) read_key_raw();
}

int read_key() {
  int code = read_key_raw();
  if (code != 0) return code;
  code = 256 + read_key_raw();
  if (code == KEY_END) {
    confirm_quit(QUIT_BOX_X, QUIT_BOX_Y, work_buffer);
    return 0;
  }
  if (code == KEY_F9) return KEY_F9;
  return 0;
}

void confirm_quit(int x, int y, uint8_t* save_area) {
  tune_pause();
  get_image(x, y, x + 210, y + 70, save_area);
  fill_box(x, y, 210, 70, 3);
  draw_text(0, "To exit hit END.", 0, x + 41, y + 20);
  draw_text(0, "To continue game", 0, x + 38, y + 50);
  draw_text(0, "hit any other key.", 0, x + 32, y + 60);
  flush_keys();
  int code = read_key_raw();
  if (code == 0 && 256 + read_key_raw() == KEY_END) {
    // Leaving mid-game: nothing is written, the run simply ends.
    show_closing();
    timer_stop();
    set_display_mode(3, 0, 0);
    platform::exit_program(0);
  }
  put_image(x, y, save_area, IMAGE_COPY);
  if (sound_on == 1) tune_resume();
}

void switch_sound(int with_tune) {
  sound_on = sound_on == 1 ? 0 : 1;
  if (with_tune == 0) return;
  if (sound_on == 1) {
    tune_resume();
  } else {
    tune_pause();
  }
}

int read_scan_code() { return platform::wait_scan_code() & 0xFF; }

void enter_line(char* buffer, int x, int y, int size, int low, int high, int music) {
  flush_keys();
  delay(4);
  draw_cursor(x, y, 3);
  int len = 0;
  for (;;) {
    int code = read_key();
    if (code == KEY_RETURN) {
      buffer[len] = '\0';
      tidy_spaces(buffer);
      return;
    }
    if (code == KEY_F9) {
      switch_sound(music);
      continue;
    }
    if (code == KEY_BACKSPACE) {
      if (len > 0) {
        draw_cursor(x, y, 0);
        x -= CELL;
        draw_cursor(x, y, 3);  // the block covers the character that was there
        --len;
      }
      continue;
    }
    if (code == 0) continue;
    if (x >= LINE_LIMIT || len >= size - 1) continue;
    bool ranged = low != 0 || high != 0;
    auto u = static_cast<unsigned>(code);
    if (ranged && (u < static_cast<unsigned>(low) || u > static_cast<unsigned>(high))) continue;
    int c = upper_key(code);
    draw_cursor(x, y, 0);
    draw_char(0, c, x, y, 3);
    x += CELL;
    draw_cursor(x, y, 3);
    buffer[len++] = static_cast<char>(c);
  }
}

}  // namespace tv
