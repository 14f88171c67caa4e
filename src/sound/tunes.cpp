// The tune player: one voice, stepped once a tick by the game timer.
//
// The tick runs on the backend's timer thread while the game thread starts,
// pauses and resumes tunes, so every access to the player goes through one
// small lock.  Each side holds it for a handful of assignments and a speaker
// call; the tick never waits for anything else.
#include "sound/tunes.h"

#include <mutex>

#include "platform/platform.h"
#include "sound/timer.h"

namespace tv {

namespace {

enum PlayerState : uint8_t { STOPPED = 0, PLAYING = 1, PAUSED = 2 };

const TuneEntry EMPTY_TUNE[] = {{0, TUNE_END}};

struct Player {
  const TuneEntry* first = EMPTY_TUNE;
  const TuneEntry* current = EMPTY_TUNE;
  int tempo = 64;
  int16_t remaining = 0;
  uint8_t state = STOPPED;
  // The entry now sounding is a tone, not a rest and not the end: a resume
  // switches the speaker back on only then, so a paused rest stays silent.
  bool tone = false;
};

std::mutex player_lock;
Player player;

void speaker_off(Player& p) {
  p.tone = false;
  platform::speaker_gate(false);
}

const char* sweep_name(const TuneEntry* tune) {
  // The sweeps live in their callers' storage; tell them apart by their start.
  switch (tune[0].divisor) {
    case 1000:
      return "TUNE_WRONG_SWEEP";
    case 3500:
      return "TUNE_VALUE_SWEEP";
    case 4500:
      return "TUNE_CLUE_SWEEP";
    default:
      return "tune";
  }
}

const char* tune_name(const TuneEntry* tune) {
  struct Named {
    const TuneEntry* tune;
    const char* name;
  };
  static const Named names[] = {
      {TUNE_THEME, "TUNE_THEME"},     {TUNE_CHAMPION, "TUNE_CHAMPION"}, {TUNE_READY, "TUNE_READY"},
      {TUNE_TICK, "TUNE_TICK"},       {TUNE_BUZZER, "TUNE_BUZZER"},     {TUNE_BEEP, "TUNE_BEEP"},
      {TUNE_WRONG, "TUNE_WRONG"},     {TUNE_ALERT, "TUNE_ALERT"},       {TUNE_SCORE, "TUNE_SCORE"},
      {TUNE_CORRECT, "TUNE_CORRECT"},
  };
  for (const Named& n : names)
    if (n.tune == tune) return n.name;
  return sweep_name(tune);
}

void build_sweep(TuneEntry* out, int count, int first_divisor, int step) {
  for (int i = 0; i < count; ++i) out[i] = {static_cast<uint16_t>(first_divisor + i * step), 1};
  out[count] = {0, TUNE_END};
}

}  // namespace

int tune_entry_ticks(uint16_t duration, int tempo) {
  if (tempo < 1) tempo = 1;
  // Only the low eight bits of duration + 1 count.
  int units = (duration + 1) & 0xFF;
  int ticks = (units * 64 + tempo / 2) / tempo;
  return ticks < 1 ? 1 : ticks;
}

void tune_silence() {
  std::lock_guard<std::mutex> hold(player_lock);
  player.first = EMPTY_TUNE;
  player.current = EMPTY_TUNE;
  player.remaining = 0;
  player.state = STOPPED;
  speaker_off(player);
}

int tune_start(const TuneEntry* tune, int tempo) {
  if (!timer_running()) return -1;
  if (tune == nullptr) tune = EMPTY_TUNE;
  if (tempo < 1) tempo = 1;
  if (tempo > 255) tempo = 255;
  {
    std::lock_guard<std::mutex> hold(player_lock);
    player.first = tune;
    player.current = tune;
    player.tempo = tempo;
    player.remaining = 1;
    // The old tune is cut at once; the new first entry sounds from the next
    // tick.  Leaving the gate on here would let the old tone ring until then.
    speaker_off(player);
    player.state = PLAYING;
  }
  platform::trace_event("tune", tune_name(tune));
  return 0;
}

void tune_stop() {
  std::lock_guard<std::mutex> hold(player_lock);
  player.state = STOPPED;
  speaker_off(player);
}

void tune_pause() {
  std::lock_guard<std::mutex> hold(player_lock);
  player.state = PAUSED;
  platform::speaker_gate(false);  // keeps `tone` for the resume
}

void tune_resume() {
  std::lock_guard<std::mutex> hold(player_lock);
  if (player.state != PAUSED) return;
  player.state = PLAYING;
  if (player.tone) platform::speaker_gate(true);
}

void tune_tick() {
  std::lock_guard<std::mutex> hold(player_lock);
  Player& p = player;
  if (p.state != PLAYING) return;
  if (--p.remaining > 0) return;
  const TuneEntry* entry = p.current;
  if (entry->duration == TUNE_REPEAT) {
    entry = p.first;
    // A repeat mark with nothing before it would loop for ever within a tick.
    if (entry->duration == TUNE_REPEAT) {
      p.state = STOPPED;
      speaker_off(p);
      return;
    }
  }
  if (entry->duration == TUNE_END) {
    p.current = entry;
    p.state = STOPPED;
    speaker_off(p);
    return;
  }
  p.current = entry + 1;
  p.remaining = static_cast<int16_t>(tune_entry_ticks(entry->duration, p.tempo));
  if (entry->divisor == 0) {
    speaker_off(p);
  } else {
    p.tone = true;
    platform::speaker_divisor(entry->divisor);
    platform::speaker_gate(true);
  }
}

// Each sweep is one tick an entry at tempo 255.
void build_wrong_sweep(TuneEntry out[51]) { build_sweep(out, 50, 1000, 50); }
void build_value_sweep(TuneEntry out[51]) { build_sweep(out, 50, 3500, -50); }
void build_clue_sweep(TuneEntry out[14]) { build_sweep(out, 13, 4500, 200); }

}  // namespace tv
