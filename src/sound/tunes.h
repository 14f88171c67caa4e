// The speaker's tune player, driven by the game tick, and the game's tunes.
#pragma once

#include <cstdint>

namespace tv {

struct TuneEntry {
  uint16_t divisor;   // tone = 1,193,182 / divisor Hz; 0 = rest
  uint16_t duration;  // 1..254; 0 ends the tune; 0xFFFF repeats it
};

constexpr uint16_t TUNE_END = 0;
constexpr uint16_t TUNE_REPEAT = 0xFFFF;

extern const TuneEntry TUNE_THEME[];
extern const TuneEntry TUNE_CHAMPION[];
extern const TuneEntry TUNE_READY[];
extern const TuneEntry TUNE_TICK[];
extern const TuneEntry TUNE_BUZZER[];
extern const TuneEntry TUNE_BEEP[];
extern const TuneEntry TUNE_WRONG[];
extern const TuneEntry TUNE_ALERT[];
extern const TuneEntry TUNE_SCORE[];
extern const TuneEntry TUNE_CORRECT[];

// The three sweeps built at run time (one tick an entry at tempo 255).
void build_wrong_sweep(TuneEntry out[51]);
void build_value_sweep(TuneEntry out[51]);
void build_clue_sweep(TuneEntry out[14]);

int tune_start(const TuneEntry* tune, int tempo);
void tune_stop();
void tune_pause();
void tune_resume();
void tune_tick();
// Ticks that an entry of this duration lasts at this tempo.
int tune_entry_ticks(uint16_t duration, int tempo);
// The empty tune the player points at after the game timer starts.
void tune_silence();

}  // namespace tv
