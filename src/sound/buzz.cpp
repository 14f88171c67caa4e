// The buzz-in window and the timed response entry.  Both count their time
// with the stopwatch and hand the processor back through the platform's idle
// whenever there is nothing to do, so a clue on screen costs next to no CPU.
#include "sound/buzz.h"

#include <cstdint>
#include <cstdio>

#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "judging/judge.h"
#include "platform/platform.h"
#include "screens/compose.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

// Steps at which computer contestants 1 and 2 buzz in; -1 never matches a step.
int16_t buzz_marks[2] = {-1, -1};

namespace {

constexpr int CLOCK_X = 256;
constexpr int CLOCK_Y = 154;
// Stopwatch ticks per buzz step: 113 steps × 4 = 452 ticks, about 7 s at 64 Hz.
constexpr int STEP_TICKS = 4;
constexpr int LINE_LIMIT = 305;
constexpr int CELL = 9;

void wait_for_stopwatch(uint16_t ticks) {
  while (stopwatch_ticks() < ticks) platform::idle();
}

void text_cursor(int x, int y, int colour) { fill_rect(x, y - 7, x + 7, y, colour); }

// A mark outside 17..95 means that contestant stays silent.
int16_t buzz_mark() {
  const int m = rand() % 150;
  return static_cast<int16_t>(m <= 16 || m >= 96 ? -1 : m);
}

}  // namespace

int buzzer_owner(int players, int key) {
  switch (players) {
    case 3:
      return key == 'A' ? 0 : key == ' ' ? 1 : key == 'L' ? 2 : -1;
    case 2:
      return key == 'A' ? 0 : key == 'L' ? 1 : -1;
    default:
      return key == ' ' ? 0 : -1;
  }
}

// Old marks are cleared first; one human leaves contestants 1 and 2 to the computer, two humans
// leave only contestant 2.
int wait_for_buzz(int players) {
  flush_keys();
  clear_box(CLOCK_X, CLOCK_Y, 38);
  seed_rand(tick_count());
  buzz_marks[0] = buzz_marks[1] = -1;
  if (players == 1) {
    buzz_marks[0] = buzz_mark();
    buzz_marks[1] = buzz_mark();
  } else if (players == 2) {
    buzz_marks[1] = buzz_mark();
  }
  if (sound_on) tune_start(TUNE_READY, 180);
  delay(3);
  // The stopwatch restarts each step, so a step lasts at least 4 ticks; every 16 steps only the
  // seconds digit is redrawn, 0:07 at step 112 down to 0:00 at step 0.
  for (int c = BUZZ_STEPS - 1; c >= 0; --c) {
    stopwatch_reset();
    if (c % 16 == 0) {
      char clock[8];
      std::snprintf(clock, sizeof clock, "0:0%d", c / 16);
      clear_box(284, CLOCK_Y, 9);
      if (sound_on) tune_start(TUNE_TICK, 64);
      draw_text(0, clock, 3, 257, CLOCK_Y);
    }
    // One key per step, the rest flushed; F9 toggles sound without ending the window, and a
    // contestant that already buzzed is ignored.
    if (key_available()) {
      int k = read_key();
      flush_keys();
      k = upper_key(k);
      if (k == KEY_F9) {
        sound_on = sound_on == 1 ? 0 : 1;
      } else {
        const int who = buzzer_owner(players, k);
        if (who >= 0 && contestants[who].may_buzz) {
          contestants[who].may_buzz = 0;
          return who;
        }
      }
    }
    // Human keys are checked first, so a human wins a step shared with a computer mark.
    if (c == buzz_marks[0] && contestants[1].may_buzz) {
      contestants[1].may_buzz = 0;
      return 1;
    }
    if (c == buzz_marks[1] && contestants[2].may_buzz) {
      contestants[2].may_buzz = 0;
      return 2;
    }
    wait_for_stopwatch(STEP_TICKS);
  }
  delay(3);
  if (sound_on) tune_start(TUNE_BUZZER, 64);
  return -1;
}

// Runs in two phases: the first key calls choose_phrase, keys being flushed until it returns a
// phrase, whose opening is drawn and moves x just past it; later keys fill text.
void enter_timed_response(char* text, int x, int y, int capacity, int seconds, int category,
                          int row) {
  flush_keys();
  if (sound_on) tune_start(TUNE_READY, 180);
  clear_box(CLOCK_X, CLOCK_Y, 38);
  bool phrase_pending = true;
  int n = 0;
  draw_text(0, "0:30", 3, 257, CLOCK_Y);
  int next_second = 64;
  const int limit = seconds * 64;
  stopwatch_reset();
  for (;;) {
    bool busy = false;
    // Each 64 ticks the count drops; on reaching 29, 19 or 9 both digits change and are redrawn at
    // 275, otherwise only the units digit, e.g. 28 redraws just 8.
    if (stopwatch_ticks() >= next_second) {
      --seconds;
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02d", seconds < 0 ? 0 : seconds % 100);
      if (seconds == 29 || seconds == 19 || seconds == 9) {
        clear_box(275, CLOCK_Y, 17);
        draw_text(0, digits, 3, 275, CLOCK_Y);
      } else {
        clear_box(284, CLOCK_Y, 9);
        draw_text(0, digits + 1, 3, 284, CLOCK_Y);
      }
      if (sound_on) tune_start(TUNE_TICK, 64);
      next_second += 64;
    }
    if (phrase_pending && key_available()) {
      busy = true;
      const int p = choose_phrase(category, row);
      if (p >= 0) {
        clear_box(1, 164, 319);
        delay(3);
        const char* opening = phrase_opening(p);
        draw_text(0, opening, 3, 1, 164);
        phrase_pending = false;
        x = 2 * text_half_width(opening) + 4;
        text_cursor(x, y, 3);
        if (sound_on) tune_start(TUNE_READY, 180);
      }
      flush_keys();
    } else if (!phrase_pending && key_available()) {
      busy = true;
      const int k = read_key();
      if (k == KEY_F9) {
        sound_on = sound_on == 1 ? 0 : 1;
      } else if (k == KEY_RETURN) {
        if (sound_on) tune_start(TUNE_BEEP, 64);
        text_cursor(x, y, 0);
        text[n] = '\0';
        tidy_spaces(text);
        return;
      } else if (k == KEY_BACKSPACE) {
        if (n > 0) {
          text_cursor(x, y, 0);
          x -= CELL;
          // The cursor block is drawn over the removed character's glyph until another is typed
          // over it.
          text_cursor(x, y, 3);
          --n;
        }
      } else if (k != 0 && x < LINE_LIMIT && n < capacity - 1) {
        const int c = upper_key(k);
        text_cursor(x, y, 0);
        draw_char(0, c, x, y, 3);
        x += CELL;
        text_cursor(x, y, 3);
        text[n++] = static_cast<char>(c);
      }
    }
    // Timing out keeps the text as typed, without tidy_spaces.
    if (stopwatch_ticks() > limit) {
      text[n] = '\0';
      return;
    }
    if (!busy) platform::idle();
  }
}

}  // namespace tv
