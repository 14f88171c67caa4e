// Question sets: choosing an unplayed set with the help of "flags.kv", and
// decoding a set's packed text into the board tables.
//
// A set file is a stream of 4-bit codes, two to a byte, high half first.  A
// code 0..14 is the character in that column of the current row of the text
// code table; code 15 moves to the next row for the following code only.
// Every string ends with "]".  The file holds 136 strings: the 12 board
// category names, the final category, 60 clues, the final clue, 60 responses,
// the final response, and one string of 61 phrasing letters ("A" = 0 ...).
#pragma once

#include <cstdint>

#include "state/state.h"

namespace tv {

constexpr int SET_COUNT = 38;
constexpr int QUESTION_SET_BYTES = 4000;  // the game never reads more of a set file
constexpr int FLAGS_FILE_BYTES = 2 * SET_COUNT;

constexpr int CODE_ROWS = 6;
constexpr int CODE_COLUMNS = 16;  // column 15 is the escape and is never a character
constexpr int CODE_ESCAPE = 15;
constexpr char END_MARK = ']';
constexpr int STRING_BUFFER_BYTES = 200;
constexpr int PHRASE_LETTERS = 61;

// Kept characters of each kind of string (the slot sizes of RoundTable less
// the terminator).
constexpr int CATEGORY_KEPT = 49;
constexpr int CLUE_KEPT = 119;
constexpr int RESPONSE_KEPT = 49;

// The text code table.  The most frequent characters of real clue text sit in
// row 0 (one code each), the next in row 1 (two codes), and so on.  Unused
// places hold 0.
extern const char text_codes[CODE_ROWS][CODE_COLUMNS];

// Decodes one string from `input`, of which `available` bytes may be read,
// into `output` (room for `output_size` bytes including the terminator).
// `half_used` is the half-byte flag: set when the high half of input[0] has
// already been used; it is updated for the next string.  Gives the number of
// bytes by which the read position advances (a byte whose low half is still
// unused is not counted).  The string stops at its end mark or at the end of
// the data; characters beyond the output's room are dropped; a code reached
// through more than five escapes is dropped.  A code on an unused place of
// the table is stored as 0, which ends the string as text.  `stored`, when
// given, receives the number of characters stored (0s included).
int decode_string(const uint8_t* input, int available, char* output, int output_size,
                  bool* half_used, int* stored = nullptr);

// Decodes a whole set of `length` bytes into `tables` (entries 0 and 1).
// Strings past the end of the data come out empty, missing phrasing letters
// as -1 (no phrase key matches).  Category 6 of round two is left untouched.
void decode_set_into(const uint8_t* data, int length, RoundTable tables[2]);

// Decodes the question-set buffer (the first `length` bytes of the work
// buffer, at most QUESTION_SET_BYTES) into `round_tables`.
void decode_question_set(int length);

// Chooses an unplayed set, reads it into the question-set buffer, decodes it
// and records it as played in "flags.kv".  Ends the program when the flags
// file cannot be written or when no set file can be opened.
void choose_question_set();

// The same with the random start given (1..38); gives the set loaded.
int choose_question_set_from(int start);

}  // namespace tv
