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

// `closing` is the pause, in delay units, after the new score is shown.
void correct_response(int contestant, int32_t amount, int category, int row, int closing);
void wrong_response(int contestant, int32_t amount, WrongThen then, int category, int row);

}  // namespace tv
