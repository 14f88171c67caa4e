// The two timed waits of a clue: the buzz-in window, about seven seconds with
// the computer-played contestants' random buzz times, and the 30-second timed
// response entry with the phrasing chosen first.
#pragma once

#include <cstdint>

namespace tv {

constexpr int BUZZ_STEPS = 113;  // 112 down to 0, 4 ticks each

// The contestant (0..2) whose buzzer key came first, or -1 when the window
// ran out.  `players` is the number of human contestants, 1 to 3.
int wait_for_buzz(int players);

// Which contestant a buzzer key (after upper_key) belongs to with this many
// human players, or -1 when it is nobody's.
int buzzer_owner(int players, int key);

// The computer-played contestants' buzz marks drawn for the last window
// (step numbers, or -1 for never); for tests.
extern int16_t buzz_marks[2];

// Fills `text` (NUL-terminated, upper case) with the typed response; returns
// on Enter (spaces tidied) or when the time runs out (as typed).
void enter_timed_response(char* text, int x, int y, int capacity, int seconds, int category,
                          int row);

}  // namespace tv
