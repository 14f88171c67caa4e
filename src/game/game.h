// The program's own entry: start-up, the game loop and the end of a run.
#pragma once

namespace tv {

// Runs the game with the command line's game words (OFF, MONO; others are
// ignored).  Returns only through platform::exit_program.
[[noreturn]] void game_main(int word_count, char** words);

}  // namespace tv
