/*
 * Stops the game timer, prints one line and exits with status 1; only fatal_error also sets
 * display mode 3 first.
 */
#include "screens/fatal.h"

#include <string>

#include "graphics/graphics.h"
#include "platform/platform.h"
#include "sound/timer.h"

namespace tv {

// Keeps the current graphics mode.
[[noreturn]] void fatal_error_in_graphics(const char* line) {
  timer_stop();
  platform::console_write((std::string(line) + "\n").c_str());
  platform::exit_program(1);
}

[[noreturn]] void fatal_error(const char* line) {
  timer_stop();
  set_display_mode(3, 0, 0);
  platform::console_write((std::string(line) + "\n").c_str());
  platform::exit_program(1);
}

}  // namespace tv
