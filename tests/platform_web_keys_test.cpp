// The browser's key events as the console delivers them: the same bytes and
// PC scan codes as the desktop, and which keys the browser keeps.
#include <gtest/gtest.h>

#include "platform/web/keymap.h"

namespace {

using platform::KeyPress;
using platform::web::KeyEvent;
using platform::web::KeyUse;

// One browser key event with its expected use. The press is compared only when the use is GAME.
struct Case {
  const char* what;
  KeyEvent event;
  KeyUse use;
  KeyPress press;  // checked when use is GAME
};

// key is the browser's character or key name, and code is the physical key's name. Modifiers
// default to false.
KeyEvent ev(const char* key, const char* code, bool ctrl = false, bool alt = false,
            bool shift = false, bool meta = false) {
  KeyEvent e;
  e.key = key;
  e.code = code;
  e.ctrl = ctrl;
  e.alt = alt;
  e.shift = shift;
  e.meta = meta;
  return e;
}

// The character follows key and the scan code follows code. A keypad key without num lock gives
// the extended END pair, and with num lock gives the digit, both with scan 79. Ctrl with a letter
// gives the control character; Alt gives 0 then the scan code. Ctrl+Alt with a printable key
// yields the character itself. An empty code takes its scan code from the character ('k' gives
// 37). Non-ASCII text is swallowed, while dead keys, lone modifiers, F11, F12, Ctrl+Shift+I, meta
// keys and media keys go to the browser. Alt+Enter goes to full screen.
const Case CASES[] = {
    {"letter", ev("a", "KeyA"), KeyUse::GAME, {'a', 30}},
    {"shifted letter", ev("A", "KeyA", false, false, true), KeyUse::GAME, {'A', 30}},
    // A German layout puts Z where the US layout has Y: the character follows
    // the layout, the scan code the physical key.
    {"layout character", ev("z", "KeyY"), KeyUse::GAME, {'z', 21}},
    {"digit", ev("2", "Digit2"), KeyUse::GAME, {'2', 3}},
    {"space", ev(" ", "Space"), KeyUse::GAME, {' ', 57}},
    {"return", ev("Enter", "Enter"), KeyUse::GAME, {13, 28}},
    {"keypad enter", ev("Enter", "NumpadEnter"), KeyUse::GAME, {13, 28}},
    {"backspace", ev("Backspace", "Backspace"), KeyUse::GAME, {8, 14}},
    {"escape", ev("Escape", "Escape"), KeyUse::GAME, {27, 1}},
    {"tab", ev("Tab", "Tab"), KeyUse::GAME, {9, 15}},
    {"shift tab", ev("Tab", "Tab", false, false, true), KeyUse::GAME, {0, 15}},
    {"F9", ev("F9", "F9"), KeyUse::GAME, {0, 67}},
    {"end", ev("End", "End"), KeyUse::GAME, {0, 79}},
    {"arrow", ev("ArrowUp", "ArrowUp"), KeyUse::GAME, {0, 72}},
    {"keypad without num lock", ev("End", "Numpad1"), KeyUse::GAME, {0, 79}},
    {"keypad digit", ev("1", "Numpad1"), KeyUse::GAME, {'1', 79}},
    {"ctrl letter", ev("c", "KeyC", true), KeyUse::GAME, {3, 46}},
    {"alt letter", ev("x", "KeyX", false, true), KeyUse::GAME, {0, 45}},
    {"altgr character", ev("@", "KeyQ", true, true), KeyUse::GAME, {'@', 16}},
    {"character from a key the PC lacks", ev("k", ""), KeyUse::GAME, {'k', 37}},
    {"accented letter", ev("\xC3\xA9", "Digit2"), KeyUse::SWALLOW, {}},
    {"dead key", ev("Dead", "BracketLeft"), KeyUse::BROWSER, {}},
    {"shift alone", ev("Shift", "ShiftLeft", false, false, true), KeyUse::BROWSER, {}},
    {"F11 full screen", ev("F11", "F11"), KeyUse::BROWSER, {}},
    {"F12", ev("F12", "F12"), KeyUse::BROWSER, {}},
    {"developer tools", ev("I", "KeyI", true, false, true), KeyUse::BROWSER, {}},
    {"system key", ev("r", "KeyR", false, false, false, true), KeyUse::BROWSER, {}},
    {"media key", ev("AudioVolumeUp", "AudioVolumeUp"), KeyUse::BROWSER, {}},
    {"alt enter", ev("Enter", "Enter", false, true), KeyUse::FULLSCREEN, {}},
};

TEST(WebKeys, EventsBecomeConsoleBytesAndScanCodes) {
  for (const Case& c : CASES) {
    KeyPress press;
    EXPECT_EQ(platform::web::translate_key(c.event, press), c.use) << c.what;
    // The press is left unchecked for the other uses.
    if (c.use == KeyUse::GAME) {
      EXPECT_EQ(press.character, c.press.character) << c.what;
      EXPECT_EQ(press.scan, c.press.scan) << c.what;
    }
  }
}

TEST(WebKeys, EveryPcKeyHasItsDesktopScanCode) {
  // Spot checks across the table's rows, one per block of the keyboard.
  EXPECT_EQ(platform::web::pc_scan_code("Escape"), 1);
  // Equal, Backquote, Slash and IntlBackslash cover the punctuation rows between the letters and
  // the keypad.
  EXPECT_EQ(platform::web::pc_scan_code("Equal"), 13);
  EXPECT_EQ(platform::web::pc_scan_code("Backquote"), 41);
  EXPECT_EQ(platform::web::pc_scan_code("Slash"), 53);
  EXPECT_EQ(platform::web::pc_scan_code("F10"), 68);
  EXPECT_EQ(platform::web::pc_scan_code("Delete"), 83);
  EXPECT_EQ(platform::web::pc_scan_code("IntlBackslash"), 86);
  // Lone modifiers and unknown names both give 0.
  EXPECT_EQ(platform::web::pc_scan_code("ShiftLeft"), 0);
  EXPECT_EQ(platform::web::pc_scan_code("NoSuchKey"), 0);
}

}  // namespace
