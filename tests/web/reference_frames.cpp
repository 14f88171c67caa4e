// The browser test's reference: the game played headless with the test's key
// script, saving every screen it presents (present-001.png, ...), every shot
// of the script and the event trace (trace.txt) in OUT_DIR.  Exits with the
// game's own status.
//   web_reference_frames GAME_DIR OUT_DIR KEY_SCRIPT
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: web_reference_frames GAME_DIR OUT_DIR KEY_SCRIPT\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  platform::Options options;
  options.headless = true;
  options.keys_file = argv[3];
  options.shot_dir = argv[2];
  options.shot_presents = true;
  options.trace_file = std::string(argv[2]) + "/trace.txt";
  options.quiet_console = true;
  if (const int status = platform::start(options); status != 0) return status;
  char* words[] = {nullptr};
  tv::game_main(0, words);
}
