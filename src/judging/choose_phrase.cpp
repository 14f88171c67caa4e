// The phrasing key: one key picks a group of openings, and it must be the
// group that holds the clue's stored phrasing.
#include "state/state.h"
#include "input/keyboard.h"
#include "judging/judge.h"
#include "sound/tunes.h"

namespace tv {

int choose_phrase(int category, int row) {
  int key = read_key();
  if (key == KEY_F9) {
    sound_on = !sound_on;
    return -1;
  }
  int p = round_tables[round].phrase[category][row];
  int group = phrase_key(p);
  if (group != 0 && key == group) {
    if (sound_on) tune_start(TUNE_BEEP, 64);
    return p;
  }
  if (sound_on) tune_start(TUNE_WRONG, 128);
  return -1;
}

}  // namespace tv
