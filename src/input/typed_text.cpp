/*
 * Shapes typed keys as the entry lines keep them, capitalising only a-z and squeezing spaces in
 * place.
 */
#include "input/typed_text.h"

namespace tv {

int upper_key(int code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  return code;
}

void tidy_spaces(char* buffer) {
  // Runs of spaces become one space.
  for (int i = 0; buffer[i] != '\0';) {
    if (buffer[i] == ' ' && buffer[i + 1] == ' ') {
      for (int j = i; buffer[j] != '\0'; ++j) buffer[j] = buffer[j + 1];
    } else {
      ++i;
    }
  }
  // After merging runs, at most one leading space is left, so one shift suffices.
  if (buffer[0] == ' ')
    for (int j = 0; buffer[j] != '\0'; ++j) buffer[j] = buffer[j + 1];
  int n = 0;
  while (buffer[n] != '\0') ++n;
  if (n > 0 && buffer[n - 1] == ' ') buffer[n - 1] = '\0';
}

}  // namespace tv
