// The game's stored tunes.
//
// Every pitch is an equal-tempered note (A4 = 440 Hz) turned into a timer
// divisor, 1,193,182 / Hz rounded.  A duration d lasts about (d + 1) / tempo
// seconds; the names below give the musical value at the tempo the game plays
// each tune with.
#include "sound/tunes.h"

namespace tv {

namespace {

constexpr uint16_t REST = 0;
constexpr uint16_t A1 = 21694;
constexpr uint16_t GS2 = 11492;
constexpr uint16_t A2 = 10847;
constexpr uint16_t E3 = 7240;
constexpr uint16_t E5 = 1810;
constexpr uint16_t F5 = 1708;
constexpr uint16_t G5 = 1522;
constexpr uint16_t A5 = 1356;
constexpr uint16_t B5 = 1208;
constexpr uint16_t C6 = 1140;
constexpr uint16_t D6 = 1016;
constexpr uint16_t E6 = 905;
constexpr uint16_t F6 = 854;
constexpr uint16_t G6 = 761;
constexpr uint16_t A6 = 678;
constexpr uint16_t B6 = 604;
constexpr uint16_t C7 = 570;

// Theme values at tempo 23: an eighth is 11 ticks (a quarter near 175 a
// minute).  LONG is a dotted half cut by one tick-step so that each phrase
// ending breathes a little before the next phrase starts.
constexpr uint16_t EIGHTH = 3;
constexpr uint16_t QUARTER = 7;
constexpr uint16_t DOTTED_QUARTER = 11;
constexpr uint16_t HALF = 15;
constexpr uint16_t LONG = 22;

}  // namespace

// The tables keep one bar (or one gesture) a line, so the formatter keeps off.
// clang-format off

// A bright, bouncy show theme in C major, one bar a line: a three-bar
// fanfare, the main tune twice (first ending on the dominant, then home),
// and a busier middle section over F and G that turns back to the fanfare.
// 27 bars, 37 s a pass, and it loops straight back to the fanfare.
const TuneEntry TUNE_THEME[] = {
    // Fanfare.
    {C6, EIGHTH}, {REST, EIGHTH}, {C6, EIGHTH}, {D6, EIGHTH}, {E6, HALF},
    {G6, HALF}, {E6, QUARTER}, {C6, QUARTER},
    {D6, HALF}, {B5, QUARTER}, {G5, QUARTER},
    // Main tune, ending on the dominant.
    {E5, QUARTER}, {G5, EIGHTH}, {C6, DOTTED_QUARTER}, {E6, QUARTER},
    {D6, DOTTED_QUARTER}, {C6, EIGHTH}, {A5, HALF},
    {G5, QUARTER}, {A5, EIGHTH}, {G5, DOTTED_QUARTER}, {E5, QUARTER},
    {C6, LONG}, {REST, QUARTER},
    {F5, QUARTER}, {A5, EIGHTH}, {D6, DOTTED_QUARTER}, {F6, QUARTER},
    {E6, DOTTED_QUARTER}, {D6, EIGHTH}, {C6, QUARTER}, {A5, QUARTER},
    {B5, QUARTER}, {C6, EIGHTH}, {D6, DOTTED_QUARTER}, {B5, QUARTER},
    {G5, LONG}, {REST, QUARTER},
    // Main tune again, ending at home.
    {E5, QUARTER}, {G5, EIGHTH}, {C6, DOTTED_QUARTER}, {E6, QUARTER},
    {D6, DOTTED_QUARTER}, {C6, EIGHTH}, {A5, HALF},
    {G5, QUARTER}, {A5, EIGHTH}, {G5, DOTTED_QUARTER}, {E5, QUARTER},
    {C6, LONG}, {REST, QUARTER},
    {F5, QUARTER}, {A5, EIGHTH}, {D6, DOTTED_QUARTER}, {F6, QUARTER},
    {E6, QUARTER}, {D6, EIGHTH}, {C6, EIGHTH}, {B5, QUARTER}, {A5, QUARTER},
    {G5, QUARTER}, {C6, EIGHTH}, {E6, DOTTED_QUARTER}, {D6, QUARTER},
    {C6, LONG}, {REST, QUARTER},
    // Middle section.
    {A5, EIGHTH}, {C6, EIGHTH}, {F6, QUARTER}, {E6, QUARTER}, {C6, QUARTER},
    {B5, DOTTED_QUARTER}, {A5, EIGHTH}, {G5, QUARTER}, {REST, QUARTER},
    {G5, EIGHTH}, {B5, EIGHTH}, {G5, EIGHTH}, {E5, EIGHTH}, {G5, QUARTER}, {B5, QUARTER},
    {A5, LONG}, {REST, QUARTER},
    {F5, EIGHTH}, {A5, EIGHTH}, {C6, EIGHTH}, {F6, EIGHTH}, {E6, QUARTER}, {D6, QUARTER},
    {C6, QUARTER}, {B5, EIGHTH}, {A5, EIGHTH}, {G5, HALF},
    {B5, EIGHTH}, {REST, EIGHTH}, {B5, EIGHTH}, {C6, EIGHTH}, {D6, QUARTER}, {E6, QUARTER},
    {D6, HALF}, {G5, QUARTER}, {REST, QUARTER},
    {0, TUNE_REPEAT},
};

namespace {
// Fanfare values at tempo 40: a quarter is 32 ticks (120 a minute).
constexpr uint16_t F_GAP = 1;            // 3 ticks of silence between repeated notes
constexpr uint16_t F_SIXTEENTH = 4;      // 8 ticks
constexpr uint16_t F_TRIPLET_END = 5;    // 10 ticks, closes a beat of quick notes
constexpr uint16_t F_EIGHTH = 9;         // 16 ticks
constexpr uint16_t F_DOTTED_EIGHTH = 14; // 24 ticks
constexpr uint16_t F_QUARTER = 19;       // 32 ticks
constexpr uint16_t F_DOTTED_QUARTER = 29;
constexpr uint16_t F_HALF = 39;
constexpr uint16_t F_HELD = 57;          // 93 ticks, the closing high C
constexpr uint16_t F_BREATH = 10;        // 18 ticks before the pickup comes round
}  // namespace

// The champion's fanfare in C major: a repeated-note pickup, dotted
// arpeggios climbing to high C, the pickup figure again on A over the
// subdominant, a staccato climb D-E-F-G over the dominant, and B to a held
// high C.  The pickup then leads straight into the next round.
const TuneEntry TUNE_CHAMPION[] = {
    {G5, F_SIXTEENTH}, {REST, F_GAP}, {G5, F_SIXTEENTH}, {REST, F_GAP}, {G5, F_TRIPLET_END},
    {C6, F_DOTTED_EIGHTH}, {G5, F_SIXTEENTH}, {C6, F_DOTTED_EIGHTH}, {E6, F_SIXTEENTH},
    {G6, F_HALF},
    {E6, F_DOTTED_EIGHTH}, {C6, F_SIXTEENTH}, {E6, F_DOTTED_EIGHTH}, {G6, F_SIXTEENTH},
    {C7, F_DOTTED_QUARTER}, {REST, F_EIGHTH},
    {A6, F_SIXTEENTH}, {REST, F_GAP}, {A6, F_SIXTEENTH}, {REST, F_GAP}, {A6, F_TRIPLET_END},
    {G6, F_QUARTER}, {E6, F_QUARTER}, {C6, F_QUARTER},
    {D6, F_DOTTED_EIGHTH}, {REST, F_SIXTEENTH}, {E6, F_DOTTED_EIGHTH}, {REST, F_SIXTEENTH},
    {F6, F_DOTTED_EIGHTH}, {REST, F_SIXTEENTH}, {G6, F_DOTTED_EIGHTH}, {REST, F_SIXTEENTH},
    {B6, F_EIGHTH}, {C7, F_HELD}, {REST, F_BREATH},
    {0, TUNE_REPEAT},
};

// At tempo 180 a duration of 2 is one tick: a quick G-C warble with a
// catch in the middle, "get set".
const TuneEntry TUNE_READY[] = {
    {G6, 2}, {C7, 2}, {G6, 2}, {C7, 2}, {G6, 2}, {REST, 2},
    {C7, 2}, {G6, 2}, {C7, 2}, {G6, 2}, {C7, 2}, {0, TUNE_END},
};

// Two ticks of 55 Hz: little more than one swing of the cone, a dull click.
const TuneEntry TUNE_TICK[] = {{A1, 1}, {0, TUNE_END}};

// Two long, low blasts, the second a semitone flatter: 17 ticks, a 3-tick
// break, 17 ticks at tempo 64.
const TuneEntry TUNE_BUZZER[] = {{A2, 16}, {REST, 2}, {GS2, 16}, {0, TUNE_END}};

// Two ticks of C6, about 1 kHz: short enough to sound like a key acknowledgement.
const TuneEntry TUNE_BEEP[] = {{C6, 1}, {0, TUNE_END}};

// A low, dull 5-tick bonk at tempo 128 for a key that is not allowed.
const TuneEntry TUNE_WRONG[] = {{E3, 8}, {0, TUNE_END}};

// Someone buzzed in: a C major arpeggio twice, each note 4 ticks with 2 ticks
// of silence after it (tempo 90).
const TuneEntry TUNE_ALERT[] = {
    {C6, 4}, {REST, 2}, {E6, 4}, {REST, 2}, {G6, 4}, {REST, 2}, {C7, 4}, {REST, 2},
    {C6, 4}, {REST, 2}, {E6, 4}, {REST, 2}, {G6, 4}, {REST, 2}, {C7, 4}, {REST, 2},
    {0, TUNE_END},
};

// Money in: a rising fifth, 3 ticks then 6 (tempo 64).
const TuneEntry TUNE_SCORE[] = {{C6, 2}, {G6, 5}, {0, TUNE_END}};

// "Ta-ta ta-DAH" at tempo 35: two short Es, a G and a held high C, one second.
const TuneEntry TUNE_CORRECT[] = {
    {E6, 3}, {REST, 1}, {E6, 3}, {REST, 1}, {G6, 4}, {C7, 17}, {0, TUNE_END},
};

// clang-format on

}  // namespace tv
