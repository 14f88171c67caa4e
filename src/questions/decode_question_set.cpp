// The decoder's entry for the game: the question-set buffer into the board
// tables.  Kept apart from the set choice so that the fuzz target can build
// it without the file and timer code.
#include "state/state.h"
#include "questions/questions.h"
#include "screens/resources.h"

namespace tv {

void decode_question_set(int length) {
  if (length < 0) length = 0;
  if (length > QUESTION_SET_BYTES) length = QUESTION_SET_BYTES;
  decode_set_into(work_buffer, length, round_tables);
}

}  // namespace tv
