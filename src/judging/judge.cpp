// The tolerant comparison.  Pure functions over fixed buffers: the game, the
// set tool's checks and its batch judge all run this code.
#include "judging/judge.h"

#include <cstring>

namespace tv {

const char* const phrase_openings[PHRASE_COUNT] = {
    "WHAT IS ",
    "WHAT IS A ",
    "WHAT IS AN ",
    "WHAT IS THE ",
    "WHAT ARE ",
    "WHAT ARE THE ",
    "WHAT WAS ",
    "WHAT WAS THE ",
    "",
    "",
    "WHO IS ",
    "WHO IS THE ",
    "WHO WAS ",
    "WHO WAS THE ",
    "WHO ARE ",
    "WHO ARE THE ",
    "WHO WERE ",
    "WHO WERE THE ",
};

static const char phrase_keys[PHRASE_COUNT] = {'1', '1', '1', '1', '1', '1', '2', '2', '2',
                                               '2', '3', '3', '4', '4', '3', '3', '4', '4'};

// Spellings a typist confuses, tried one rule per pass: the first two letters
// become the last two.
static const char* const two_letter_rewrites[] = {
    "KUCU", "CUKU", "SYCY", "CYSY", "KACA", "CAKA", "SECE", "CESE", "SICI", "CISI",
    "KOCO", "COKO", "KRCR", "CRKR", "IEEI", "EIIE", "ELLE", "LEEL", "",
};

// Single letters a typist confuses: every first letter becomes the second.
static const char* const letter_substitutions[] = {
    "IE", "EI", "YE", "EY", "UO", "OU", "KC", "CK", "SZ", "ZS", "QK", "KQ", "FV", "VF", "",
};

JudgeTrace last_judgement;

const char* phrase_opening(int index) {
  return index >= 0 && index < PHRASE_COUNT ? phrase_openings[index] : "";
}

int phrase_key(int index) { return index >= 0 && index < PHRASE_COUNT ? phrase_keys[index] : 0; }

static bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

static bool alternative_ends(char c) { return c == '~' || c == '+' || c == '\0'; }

bool match_alternatives(const char* pattern, const char* text, bool exact) {
  int m = 0;
  int t = 0;
  int w = 0;
  for (;;) {
    if (pattern[m] == '\0') return false;
    if (is_lower(pattern[m]) || pattern[m] == text[t]) {
      ++m;
      if (text[t] != '\0') ++t;
      // A complete alternative.  When the text must end here but goes on, the
      // matcher carries on: the "~" or "+" it then meets is a mismatch that
      // leads on to the later alternatives and words.
      if (alternative_ends(pattern[m]) && (!exact || text[t] == '\0')) return true;
      continue;
    }
    t = w;
    while (pattern[m] != '\0' && pattern[m] != '~') ++m;
    if (pattern[m] == '~') {
      ++m;
      int k = m;
      while (pattern[k] != '\0' && pattern[k] != '~' && pattern[k] != '+') ++k;
      if (pattern[k] == '+') m = k + 1;
      continue;
    }
    while (text[t] != '\0' && text[t] != ' ') ++t;
    while (text[t] == ' ') ++t;
    w = t;
    if (text[t] != '\0') m = 0;
  }
}

namespace {

enum Form { PLAIN, STRICT, PLUS_FORM };

Form form_of(const char* response) {
  if (std::strchr(response, '+') != nullptr) return PLUS_FORM;
  return response[0] == ' ' ? STRICT : PLAIN;
}

// Just after the first "+" when it comes before the first "~", else the start.
const char* start_of(const char* response) {
  const char* plus = std::strchr(response, '+');
  const char* tilde = std::strchr(response, '~');
  if (plus != nullptr && (tilde == nullptr || plus < tilde)) return plus + 1;
  return response;
}

void copy_bounded(char* destination, const char* source, int size) {
  int n = 0;
  while (n < size - 1 && source[n] != '\0') {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
}

void rewrite_pairs(char* text, const char* rule) {
  for (int i = 0; text[i] != '\0' && text[i + 1] != '\0';) {
    if (text[i] == rule[0] && text[i + 1] == rule[1]) {
      text[i] = rule[2];
      text[i + 1] = rule[3];
      i += 2;
    } else {
      ++i;
    }
  }
}

void substitute_letters(char* text, const char* rule) {
  for (int i = 0; text[i] != '\0'; ++i)
    if (text[i] == rule[0]) text[i] = rule[1];
}

// Deletes a character wherever it equals the next one, then moves on: a run
// of n equal characters keeps n / 2 of them, rounded up.
void reduce_doubles(char* text) {
  for (int i = 0; text[i] != '\0'; ++i)
    if (text[i] == text[i + 1]) std::memmove(text + i, text + i + 1, std::strlen(text + i));
}

bool ignorable(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '~');
}

void remove_ignorable(char* text) {
  int out = 0;
  for (int i = 0; text[i] != '\0'; ++i)
    if (!ignorable(text[i])) text[out++] = text[i];
  text[out] = '\0';
}

// Phase 1 for one response against one rewritten text.
bool first_phase_match(const char* response, const char* text) {
  switch (form_of(response)) {
    case STRICT:
      return match_alternatives(response + 1, text, true);
    case PLAIN:
      return match_alternatives(response, text, false);
    case PLUS_FORM:
      break;
  }
  char alternative[RESPONSE_BYTES];
  for (const char* a = response;;) {
    int n = 0;
    for (; *a != '\0' && *a != '~'; ++a)
      if (*a != '+') alternative[n++] = *a;
    alternative[n] = '\0';
    if (match_alternatives(alternative, text, false)) return true;
    if (*a == '\0') break;
    ++a;
  }
  const char* essential = std::strchr(response, '+') + 1;
  while (*essential == ' ') ++essential;
  return match_alternatives(essential, text, false);
}

int decided(int phase, int pass, int result) {
  last_judgement = {phase, pass};
  return result;
}

}  // namespace

int judge_response(const char (*responses)[RESPONSE_BYTES], char* text, int count) {
  char typed[JUDGE_TEXT_BYTES];
  char work[JUDGE_TEXT_BYTES];
  char response[RESPONSE_BYTES];
  copy_bounded(typed, text, sizeof typed);

  for (int pass = 1; pass <= 33; ++pass) {
    std::memcpy(work, typed, sizeof work);
    if (pass >= 2 && pass <= 19) rewrite_pairs(work, two_letter_rewrites[pass - 2]);
    if (pass >= 20) substitute_letters(work, letter_substitutions[pass - 20]);
    for (int r = 0; r < count; ++r) {
      copy_bounded(response, responses[r], sizeof response);
      if (first_phase_match(response, work)) return decided(1, pass, r);
    }
    if (count > 0) {
      copy_bounded(response, responses[count - 1], sizeof response);
      if (form_of(response) == STRICT) return decided(1, pass, -1);
    }
  }

  std::memcpy(work, typed, sizeof work);
  reduce_doubles(work);
  for (int r = 0; r < count; ++r) {
    copy_bounded(response, responses[r], sizeof response);
    reduce_doubles(response);
    if (match_alternatives(start_of(response), work, false)) return decided(2, 0, r);
  }

  int length = static_cast<int>(std::strlen(typed));
  for (int r = 0; r < count; ++r) {
    copy_bounded(response, responses[r], sizeof response);
    for (int k = 0; k < length; ++k) {
      std::memcpy(work, typed, sizeof work);
      char c = work[k];
      work[k] = work[k + 1];
      work[k + 1] = c;
      if (match_alternatives(start_of(response), work, false)) return decided(3, 0, r);
    }
  }

  std::memcpy(work, typed, sizeof work);
  remove_ignorable(work);
  for (int r = 0; r < count; ++r) {
    copy_bounded(response, responses[r], sizeof response);
    remove_ignorable(response);
    if (match_alternatives(start_of(response), work, false)) return decided(4, 0, r);
  }
  return decided(0, 0, -1);
}

}  // namespace tv
