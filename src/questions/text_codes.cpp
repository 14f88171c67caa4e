// The text code table and the decoder of packed question-set text.  Nothing
// here touches the game's globals, so the set tool and the fuzz target use
// the very same code as the game.
#include <cstring>

#include "questions/questions.h"

namespace tv {

// Rows ordered by how often the characters occur in the question sets (the
// clue, category and response texts, the end marks and the phrasing
// letters), so that the commonest cost one code and the rarest six.
const char text_codes[CODE_ROWS][CODE_COLUMNS] = {
    " EATSINORHLD]CM",   //
    "UFG>PBWYKV~,\"1'",  //
    "-+ZJ90X82Q6.374",   //
    "5;!:?&/$%()eaio",   //
    "ysnrtlcudhmgkpb",   //
    "fvwzxjq",
};

int decode_string(const uint8_t* input, int available, char* output, int output_size,
                  bool* half_used, int* stored) {
  int length = 0;
  int row = 0;
  output[0] = '\0';
  // Feeds one code; true when it was the end mark.
  auto feed = [&](int code) {
    if (code == CODE_ESCAPE) {
      ++row;
      return false;
    }
    // Past the last row there is no table: that code is dropped.  An unused
    // place of the table holds 0 and is stored like any character, which
    // ends the string as it is read (the codes after it are still consumed).
    const bool in_table = row < CODE_ROWS;
    const char c = in_table ? text_codes[row][code] : '\0';
    row = 0;
    if (c == END_MARK) return true;
    if (in_table && length < output_size - 1) {
      output[length++] = c;
      output[length] = '\0';
    }
    return false;
  };
  auto finish = [&](int advance) {
    if (stored) *stored = length;
    return advance;
  };
  for (int i = 0; i < available; ++i) {
    uint8_t b = input[i];
    if (!*half_used) {
      *half_used = true;
      // Ended on the high half: the next string starts in this same byte.
      if (feed(b >> 4)) return finish(i);
    }
    *half_used = false;
    if (feed(b & 15)) return finish(i + 1);
  }
  return finish(available);
}

void decode_set_into(const uint8_t* data, int length, RoundTable tables[2]) {
  char text[STRING_BUFFER_BYTES];
  bool half_used = false;
  int position = 0;
  auto next = [&](char* destination, int kept) {
    position += decode_string(data + position, length - position, text, sizeof text, &half_used);
    text[kept] = '\0';
    std::memcpy(destination, text, std::strlen(text) + 1);
  };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < CATEGORIES; ++c) next(tables[r].category[c], CATEGORY_KEPT);
  next(tables[0].category[FINAL_CATEGORY], CATEGORY_KEPT);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row) next(tables[r].clue[c][row], CLUE_KEPT);
  next(tables[0].clue[FINAL_CATEGORY][0], CLUE_KEPT);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row) next(tables[r].response[c][row], RESPONSE_KEPT);
  next(tables[0].response[FINAL_CATEGORY][0], RESPONSE_KEPT);

  // The letters are taken by place, not as a C string: a 0 among them is a
  // (matchless) phrasing of its own and the letters after it still count.
  int letters = 0;
  decode_string(data + position, length - position, text, sizeof text, &half_used, &letters);
  int k = 0;
  auto letter = [&]() -> int16_t {
    int16_t value = k < letters ? static_cast<int16_t>(text[k] - 'A') : -1;
    ++k;
    return value;
  };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row) tables[r].phrase[c][row] = letter();
  tables[0].phrase[FINAL_CATEGORY][0] = letter();
}

}  // namespace tv
