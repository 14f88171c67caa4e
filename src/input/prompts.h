// The three shapes of question the game asks again and again: a wait for any
// key, a one-letter answer under a cursor block, and a typed amount.
#pragma once

#include <cstdint>

namespace tv {

// Flushes the keyboard and waits for a key other than F9; each F9 switches
// the sound (and, with `with_tune`, pauses or resumes the tune).  Any other
// code ends the wait, 0 included.  Gives that code.
int wait_for_any_key(int with_tune);

// "PRESS ANY KEY...." in the small font at (1, y), then wait_for_any_key.
int press_any_key(int y, int with_tune);

// Shows the cursor block at (x, y) (y the baseline), reads keys until one of
// `letters` arrives (after upper_key; F9 switches the sound, every other key
// is ignored), removes the cursor and draws the letter in its place.  The
// keyboard is not flushed first.  Gives the letter.
int ask_letter(const char* letters, int x, int y, int with_tune);

// A typed amount on the entry line at (x, y): digits only, at most 6, Enter
// to finish.  Asked again at the same place until the entry holds a digit and
// its value lies from `low` to `high`.  Gives the value.
int32_t enter_wager(int x, int y, int32_t low, int32_t high);

}  // namespace tv
