// The end of the program on a data file that cannot be used: the game timer
// stopped when it runs, the display back in text mode, one line on the
// console, exit status 1 (a failure is never reported as success).
#pragma once

namespace tv {

// `line` is printed as given followed by a line feed.
[[noreturn]] void fatal_error(const char* line);

// The same without leaving the graphics mode (the figure pictures' failure).
[[noreturn]] void fatal_error_in_graphics(const char* line);

}  // namespace tv
