// The 64 Hz game timer: delays, the tick count for random seeds and the
// stopwatch.  The tick handler advances the stopwatch and steps the tune player.
#pragma once

#include <cstdint>

namespace tv {

void timer_start();
void timer_stop();
bool timer_running();
void delay(int units);  // 4 x units ticks of the system tick count
// Low 16 bits of the system tick count: 64 Hz ticks since timer_start while
// the timer runs, the time of day at the standard rate while it is stopped.
uint16_t tick_count();
void stopwatch_reset();
uint16_t stopwatch_ticks();

}  // namespace tv
