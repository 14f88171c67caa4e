// What the entry lines make of typed keys, kept free of the keyboard and
// screen so that the set tool judges text exactly as the game leaves it.
#pragma once

namespace tv {

// A letter key in capitals; every other key as it is.
int upper_key(int code);

// Runs of spaces become one, and a leading and a trailing space go.
void tidy_spaces(char* buffer);

}  // namespace tv
