// The two screens that frame a run: the title with its credits, and the
// closing thanks.
#include "screens/title.h"

#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "screens/compose.h"
#include "sound/timer.h"

namespace tv {

namespace {

// One credit line: its left x in pixels and the colour handed to buffer_text; its y comes from its
// index in the table.
struct CreditLine {
  int x, colour;
  const char* text;
};

// Twelve lines, 10 pixels apart from y = 85.
constexpr CreditLine credits[12] = {
    {28, 3, "GAME DESIGN AND PROGRAMMING"},
    {4, 3, "BY THE TRIVORAM DEVELOPMENT TEAM"},
    {44, 3, "ARTWORK AND ALL LETTERING"},
    {4, 3, "DRAWN PIXEL BY PIXEL FOR THIS GAME"},
    {20, 3, "MUSIC COMPOSED FOR THE SPEAKER"},
    {96, 3, "THE QUESTIONS"},
    {36, 1, "WRITTEN AND FACT-CHECKED"},
    {4, 1, "BY OUR OWN TEAM OF QUESTION WRITERS"},
    {48, 1, "COPYRIGHT (C) 2026 TRIVORAM"},
    {12, 2, "F9 TURNS THE SOUND ON AND OFF"},
    {12, 2, "PRESS END TO LEAVE AT ANY TIME"},
    {36, 2, "GOOD LUCK, CONTESTANTS!"},
};

}  // namespace

// Composes the whole title in the work buffer and only then puts it up with show_screen, so it
// appears at once; credit i is drawn at y = 85 + 10 × i, so the twelfth lands at 195.
void show_title() {
  clear_work_buffer();
  buffer_text(0, "BLUEMARSH, INC", 3, 99, 30);
  buffer_text(0, "presents", 1, 124, 45);
  buffer_text(0, "TRIVORAM!", 2, 112, 61);
  buffer_text(1, "tm", 2, 192, 57);
  for (int i = 0; i < 12; ++i)
    buffer_text(0, credits[i].text, credits[i].colour, credits[i].x, 85 + 10 * i);
  show_screen(0);
}

void show_closing() {
  clear_work_buffer();
  set_display_mode(4, 0, 16);
  buffer_text(0, "THANK YOU FOR PLAYING", 3, 73, 70);
  buffer_text(0, "TRIVORAM!", 2, 120, 90);
  buffer_text(0, "HAVE A GOOD DAY!", 1, 96, 150);
  show_screen(0);
  // Holds the thanks for 45 × 4 = 180 system ticks, about 2.8 s while the 64 Hz game timer runs.
  delay(45);
}

}  // namespace tv
