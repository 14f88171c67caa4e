// The one table from the window system's keys to the PC keyboard's scan codes
// (set 1 make codes, as the BIOS gives them).  The game sees only PC codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// 0 for keys the PC keyboard has no code for.
uint8_t pc_scan_code(SDL_Scancode scancode);

// Shift, Ctrl, Alt and the lock keys: the BIOS hands none of them to a program.
bool is_modifier_scan_code(uint8_t scan);

}  // namespace platform::sdl
