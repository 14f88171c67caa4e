#include "platform/web/keymap.h"

#include <cstring>

namespace platform::web {

namespace {

struct Pair {
  const char* code;
  uint8_t pc;
};

// The grey cursor block shares its codes with the keypad, as the BIOS reports
// them.  Modifier and lock keys are absent: the BIOS hands none of them to a
// program.
constexpr Pair TABLE[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"NumpadDivide", 53},
    {"NumpadMultiply", 55},
    {"Space", 57},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"Numpad7", 71},
    {"Home", 71},
    {"Numpad8", 72},
    {"ArrowUp", 72},
    {"Numpad9", 73},
    {"PageUp", 73},
    {"NumpadSubtract", 74},
    {"Numpad4", 75},
    {"ArrowLeft", 75},
    {"Numpad5", 76},
    {"Numpad6", 77},
    {"ArrowRight", 77},
    {"NumpadAdd", 78},
    {"Numpad1", 79},
    {"End", 79},
    {"Numpad2", 80},
    {"ArrowDown", 80},
    {"Numpad3", 81},
    {"PageDown", 81},
    {"Numpad0", 82},
    {"Insert", 82},
    {"NumpadDecimal", 83},
    {"Delete", 83},
    {"IntlBackslash", 86},
};

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The one printable ASCII character `key` stands for, or 0.
uint8_t single_character(const char* key) {
  const auto c = static_cast<uint8_t>(key[0]);
  if (c < 32 || c >= 127 || key[1] != '\0') return 0;
  return c;
}

bool is_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

uint8_t pc_scan_code(const char* code) {
  for (const Pair& p : TABLE) {
    if (is(p.code, code)) return p.pc;
  }
  return 0;
}

KeyUse translate_key(const KeyEvent& event, KeyPress& press) {
  // The system's and the browser's own shortcuts stay theirs: anything with
  // the Windows/Command key, Ctrl+Shift (developer tools), F11 (full screen)
  // and F12.
  if (event.meta || (event.ctrl && event.shift)) return KeyUse::BROWSER;
  if (is(event.code, "F11") || is(event.code, "F12")) return KeyUse::BROWSER;
  const bool enter = is(event.key, "Enter");
  if (event.alt && !event.ctrl && enter) return KeyUse::FULLSCREEN;

  // A dead key only prepares the next character: the layout composes it.
  if (is(event.key, "Dead") || is(event.key, "Process")) return KeyUse::BROWSER;

  const uint8_t scan = pc_scan_code(event.code);
  const uint8_t character = single_character(event.key);
  // Ctrl together with Alt is how some systems report AltGr: a character.
  const bool alt_gr = event.ctrl && event.alt;
  press = {0, scan};
  if (enter) {
    press.character = 13;
  } else if (is(event.key, "Backspace")) {
    press.character = 8;
  } else if (is(event.key, "Escape")) {
    press.character = 27;
  } else if (is(event.key, "Tab")) {
    press.character = event.shift ? 0 : 9;
  } else if (event.ctrl && !event.alt) {
    // Ctrl+letter by the letter the layout puts on the key.
    uint8_t letter = character;
    if (!is_letter(letter) && std::strncmp(event.code, "Key", 3) == 0 && event.code[4] == '\0')
      letter = static_cast<uint8_t>(event.code[3]);
    if (!is_letter(letter)) return scan ? KeyUse::SWALLOW : KeyUse::BROWSER;
    press.character = static_cast<uint8_t>((letter | 0x20) - 'a' + 1);
  } else if (character && (!event.alt || alt_gr)) {
    // A character as typed; a key the PC lacks (a virtual keyboard) takes
    // the scan code the US layout gives that character.
    press.character = character;
    if (!scan) press.scan = scan_code_of(character);
    return press.scan ? KeyUse::GAME : KeyUse::SWALLOW;
  } else if (static_cast<uint8_t>(event.key[0]) >= 0x80) {
    // A character outside ASCII (an accented letter): the game's fonts and
    // files are ASCII, so it is dropped, as on the desktop.
    return KeyUse::SWALLOW;
  }
  // Everything else with a PC key (arrows, F1-F10, Home, End, Alt+letter)
  // arrives as 0 and the scan code.
  if (!scan) return KeyUse::BROWSER;
  return KeyUse::GAME;
}

}  // namespace platform::web
