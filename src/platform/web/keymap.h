// The browser's keyboard events turned into what the PC console delivers:
// the character as typed in the player's own layout and the PC scan code of
// the physical key.  Plain C++ (no browser headers), so it is tested natively.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace platform::web {

// The PC scan code (set 1 make code, as the BIOS gives it) of a key by its
// KeyboardEvent.code name ("KeyA", "ArrowUp", "Numpad7"...); 0 when the PC
// keyboard has no such key.
uint8_t pc_scan_code(const char* code);

// A keydown as the browser reports it.  `key` is the KeyboardEvent.key text
// (UTF-8), `code` the physical key's name.
struct KeyEvent {
  const char* key = "";
  const char* code = "";
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

enum class KeyUse {
  BROWSER,     // not the game's: the browser keeps its own handling
  GAME,        // `press` goes to the game; the browser's handling is prevented
  SWALLOW,     // the game's key, but it makes nothing the console could give
  FULLSCREEN,  // Alt+Enter, as on the desktop
};

KeyUse translate_key(const KeyEvent& event, KeyPress& press);

}  // namespace platform::web
