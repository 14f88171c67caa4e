// Response judging: the one-key choice of a response's phrasing and the
// tolerant comparison of a typed response with the stored one.
//
// Stored response syntax: "~" separates alternatives; "+" marks where the
// essential part of an alternative begins (the whole alternative or the part
// from the "+" on is accepted); a response that starts with a space and holds
// no "+" is strict (the typed text must end where an alternative ends, and no
// typing tolerance applies); a lower-case letter matches any one character or
// the end of the typed text.
#pragma once

#include <cstdint>

namespace tv {

constexpr int PHRASE_COUNT = 18;
constexpr int RESPONSE_BYTES = 50;
// The judge's working copies of the typed text: room for what the longest
// caller (the final round's 80-byte entries) can hold.
constexpr int JUDGE_TEXT_BYTES = 80;

// The openings shown before the typed response ("WHAT IS ", ...); 8 and 9
// are empty.
extern const char* const phrase_openings[PHRASE_COUNT];

// The opening of a phrasing index; "" for an index outside 0..17.
const char* phrase_opening(int index);

// The key ('1'..'4') of the group that holds the phrasing; 0 outside 0..17.
int phrase_key(int index);

// Reads one key and gives the clue's phrasing index when the key is its
// group's key, else -1 (F9 toggles the sound and gives -1 silently).
int choose_phrase(int category, int row);

// The matcher: true when some alternative of `pattern` matches `text` from
// the start of one of its words (to its end when `exact`).
bool match_alternatives(const char* pattern, const char* text, bool exact);

// Gives the index of the first of `count` stored responses that accepts the
// typed text, or -1.  `text` is left as typed.
int judge_response(const char (*responses)[RESPONSE_BYTES], char* text, int count);

// Where the last judge_response call decided: phase 1..4 (0 when every phase
// failed) and, in phase 1, the pass 1..33.
struct JudgeTrace {
  int phase;
  int pass;
};
extern JudgeTrace last_judgement;

}  // namespace tv
