// The seam between the game and the machine.
//
// The game was written for a PC with a colour graphics adapter, a programmable
// interval timer and a speaker.  Everything the game needs from that machine is
// offered here, in the same shape the hardware gave it, so that the subsystems
// above stay close to the original procedures.  Two backends implement it: the
// SDL backend (window, audio, real time on a timer thread) and the headless
// backend (virtual time, scripted keys, PNG and WAV capture) used by every
// end-to-end test.  Nothing above this header includes SDL.
#pragma once

#include <cstdint>

namespace platform {

// ---------------------------------------------------------------- constants

// The interval timer's input clock.  Every frequency and rate derives from it.
constexpr uint32_t TIMER_CLOCK_HZ = 1193182;
// Divisor of the game timer: 1,193,182 / 18,643 = 64.0 ticks a second.
constexpr uint32_t GAME_TIMER_DIVISOR = 18643;
// Divisor of the system's standard tick (about 18.2065 Hz).
constexpr uint32_t STANDARD_TIMER_DIVISOR = 65536;

constexpr int SCREEN_BYTES = 16384;  // two banks of 8,192 bytes
constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;

// ---------------------------------------------------------------- video

// The adapter's display memory: 16,384 bytes in the two-bank layout (even rows
// from byte 0, odd rows from byte 8,192, 80 bytes a row, four 2-bit pixels a
// byte, leftmost pixel in the top bits).  The graphics engine writes it
// directly; the backend presents it after a change.
uint8_t* screen_memory();

// Video mode as the BIOS sets it: 4 or 5 = 320 x 200 four colours (clears the
// screen memory to 0, then applies background and palette); 6 = 640 x 200 two
// colours (clears it; palette and background are left as they were, and the
// window shows the memory as in mode 4: the game never draws in it); 3 (or
// any mode below 4, or 7) = text mode: the graphics window is hidden and
// console output is what the player sees.  Returns 0.
int set_video_mode(int mode, int palette, int background);
int video_mode();  // 0 until the first set_video_mode
int video_palette();
int video_background();

// A line (or part of one) for the text console: the terminal.
void console_write(const char* text);

// ---------------------------------------------------------------- keys

// The console's direct input without waiting: -1 when no byte is waiting,
// otherwise the next byte 0..255.  Characters arrive as typed (the user's own
// keyboard layout), RETURN 13, BACKSPACE 8, ESC 27, TAB 9, Ctrl+letter 1..26;
// every other key as 0 followed by its PC scan code on the next call.
int poll_console_byte();

// The BIOS keyboard read: waits (through idle) for the next key and gives its
// PC scan code, whatever its character.  Takes keys from the same queue.
int wait_scan_code();

// ---------------------------------------------------------------- time

// The system tick count.  At the standard rate it is the machine's
// time-of-day count: ticks of 18.2065 Hz since local midnight (read from the
// wall clock, or from the headless virtual clock), back to 0 when the day
// ends.  While the game timer runs it counts 64 Hz ticks from 0, the moment
// set_game_timer(true) was called.  The wall clock itself is never set.
uint32_t system_ticks();

// Reprograms the tick: true = 64 Hz game timer (the count restarts at 0),
// false = the standard 18.2065 Hz (the count is the time of day again).
void set_game_timer(bool on);
bool game_timer_on();

// Called on every tick, at either rate (on the SDL backend from the timer
// thread, on the headless backend inside idle).  nullptr removes it.
void set_tick_hook(void (*hook)());

// ---------------------------------------------------------------- speaker

// The speaker's gate (port 61h bits 0 and 1) and the tone generator's divisor
// (channel 2): tone = TIMER_CLOCK_HZ / divisor Hz.  Safe to call from the tick
// hook and from the game thread.
void speaker_gate(bool on);
void speaker_divisor(uint16_t divisor);

// ---------------------------------------------------------------- idle

// Every waiting loop of the game calls this: presents a changed screen, pumps
// window events and then sleeps until the next tick or key (real time), or
// advances the virtual clock by one tick (headless).  A changed screen is
// also presented before the display leaves the graphics mode and before
// console text is written while the graphics mode is on, so that the last
// picture (a title before a fatal line) is seen.
void idle();

// ---------------------------------------------------------------- end

// Every way out of the program goes through here so that tests and the
// harness can observe it (final screenshot, trace line, WAV file closed).
[[noreturn]] void exit_program(int status);

// For tests: when set, exit_program calls this (after the final screenshot,
// the trace line and closing the recordings) instead of ending the process.
// The hook is expected not to return (a test throws from it).
void set_exit_hook(void (*hook)(int status));

// ---------------------------------------------------------------- trace

// One line per platform event in the --trace file (no-op without one):
// kind is a short word ("file-open", "file-read", "file-write", "tune", ...).
void trace_event(const char* kind, const char* detail);

}  // namespace platform
