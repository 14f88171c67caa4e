// Watching the screen, tick by tick, for message lines: each line is composed
// alone in the work buffer (as buffer_text would on a cleared buffer) and
// counts as shown when the screen's rows y - 8 to y + 1 equal it exactly.
// The watch rides on the game timer's tick, so the timer must be running.
#pragma once

#include <cstdint>

namespace test_watch {

// Forgets every line and stops watching.
void clear();

// Adds a line to watch for; gives its number.  Uses the work buffer.
int add(int font, const char* text, int colour, int x, int y);

// Chains the watch onto the game timer's tick hook (call after timer_start,
// and again after anything that restarts the timer).
void start();

// The system tick at which the line was first seen, or -1.
int64_t first_seen(int line);

}  // namespace test_watch
