// The two ends of a response on the board and on a double-wager square: the
// correct one with its reveal, fanfare and rising score, and the wrong one
// with its buzzer and falling score.
#pragma once

#include <cstdint>

namespace tv {

enum WrongThen {
  AFTER_WRONG,       // the clue is shown again for the others
  AFTER_LAST_WRONG,  // the stage stays, redrawn without a mode change
};

// "CHOOSE THE CORRECT PHRASE" under the name already composed at y = 154,
// the phrase strip, then the timed entry: the phrasing key and the typed
// response against the 30-second clock.
void take_response(char (&text)[35], int category, int row);

// The typed text against the square's stored response in the current round.
bool response_is_right(char* text, int category, int row);

// `closing` is the pause, in delay units, after the new score is shown.
void correct_response(int contestant, int32_t amount, int category, int row, int closing);
void wrong_response(int contestant, int32_t amount, WrongThen then, int category, int row);

}  // namespace tv
