// The program's entry: options of the machine around the game, then the game
// with its own command-line words.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

// Printed whole by --help, which returns 0 at once; options read before it are already checked, so
// a bad earlier option still ends the run with status 2.
const char USAGE[] =
    "Usage: trivoram [OPTIONS] [OFF] [MONO]\n"
    "A television-style quiz game for one to three players.\n"
    "\n"
    "Game words:\n"
    "  OFF                start with the sound off (F9 switches it)\n"
    "  MONO               monochrome presentation\n"
    "\n"
    "Options:\n"
    "  --dir DIR          the game directory (data files, flags.kv, champs.kv)\n"
    "  --scale N          window size, N times 320 x 240 (default 3)\n"
    "  --fullscreen       start in full screen (Alt+Enter toggles)\n"
    "  --volume N         speaker volume 0-100 (default 40)\n"
    "  --headless         no window and no sound device; virtual time\n"
    "  --clock HH:MM:SS   with --headless: the time of day the virtual clock\n"
    "                     starts at (default 09:00:00); it seeds the random\n"
    "                     choices, such as the question set\n"
    "  --keys FILE        scripted keyboard: lines of type TEXT, key NAME,\n"
    "                     wait SECONDS, shot NAME; # starts a comment\n"
    "  --shot-dir DIR     where script screenshots and final.png go\n"
    "  --wav FILE         record the speaker (48 kHz mono 16-bit)\n"
    "  --monkey SEED      press random plausible keys until the game ends\n"
    "  --trace FILE       one line per platform event\n"
    "  --help, --version  this text, the version\n"
    "\n"
    "Exit status: 0 game ended, 1 fatal error, 2 bad options,\n"
    "3 the key script ran out while the game waited for a key.\n";

// Every option error ends here: the message goes to stderr with a pointer to --help, and the exit
// status is 2, the bad-options status the usage text promises.
[[noreturn]] void bad_option(const std::string& message) {
  std::fprintf(stderr, "trivoram: %s\nTry 'trivoram --help'.\n", message.c_str());
  std::exit(2);
}

// Accepts the text only when strtol consumed all of it, reported no range error and the value lies
// in low..high; "3x" for --scale stops at 'x', so *end is not the terminator and the run ends with
// status 2.
long number_in(const std::string& option, const std::string& text, long low, long high) {
  char* end = nullptr;
  // strtol sets errno only on overflow, so a value left over from earlier could reject a good
  // number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An empty text leaves end on the terminator, so it needs its own test.
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    bad_option(option + " needs a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

// "HH:MM:SS" (one or two digits each) as seconds since midnight.
int clock_seconds(const std::string& text) {
  const int limits[3] = {23, 59, 59};
  int fields[3] = {};
  size_t at = 0;
  bool ok = true;
  // Each field takes one or two digits, and the second and third must follow a ':'; "9:05:30"
  // gives 9, 5 and 30, and so 32400 + 300 + 30 = 32730 seconds.
  for (int f = 0; f < 3 && ok; ++f) {
    if (f > 0) ok = at < text.size() && text[at++] == ':';
    size_t digits = 0;
    while (ok && at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') {
      fields[f] = fields[f] * 10 + (text[at++] - '0');
      ++digits;
    }
    ok = ok && digits > 0 && fields[f] <= limits[f];
  }
  // A third digit or trailing text leaves at short of the end, so "09:00:000" is rejected.
  if (!ok || at != text.size())
    bad_option("--clock needs a time of day HH:MM:SS (00:00:00 to 23:59:59), not '" + text + "'");
  return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

// Relative paths get the working directory in front, which keeps them meaning the caller's
// directory after main changes to --dir; if getcwd fails, the path comes back unchanged.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Options options;
  options.handle_signals = true;
  std::string dir;
  bool clock_given = false;
  std::vector<char*> words;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Anything not starting with '-', a lone "-" included, is a game word passed on to game_main
    // in order.
    if (arg.size() < 2 || arg[0] != '-') {
      words.push_back(argv[i]);
      continue;
    }
    std::string value;
    bool has_inline_value = false;
    // Only options starting with "--" may carry "=value"; "--scale=4" splits into "--scale" and
    // "4".
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_inline_value = true;
    }
    // Without an inline value, this takes the next argument and moves i past it.
    auto take_value = [&]() -> std::string {
      if (has_inline_value) return value;
      if (i + 1 >= argc) bad_option(arg + " needs a value");
      return argv[++i];
    };
    auto no_value = [&]() {
      if (has_inline_value) bad_option(arg + " takes no value");
    };
    if (arg == "--help") {
      no_value();
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg == "--version") {
      no_value();
      std::puts("trivoram " TRIVORAM_VERSION);
      return 0;
    } else if (arg == "--dir") {
      dir = take_value();
      if (dir.empty()) bad_option("--dir needs a directory");
    } else if (arg == "--scale") {
      options.scale = static_cast<int>(number_in(arg, take_value(), 1, 16));
    } else if (arg == "--fullscreen") {
      no_value();
      options.fullscreen = true;
    } else if (arg == "--volume") {
      options.volume = static_cast<int>(number_in(arg, take_value(), 0, 100));
    } else if (arg == "--headless") {
      no_value();
      options.headless = true;
    } else if (arg == "--clock") {
      options.clock_seconds = clock_seconds(take_value());
      clock_given = true;
    } else if (arg == "--keys") {
      options.keys_file = absolute(take_value());
      if (options.keys_file.empty()) bad_option("--keys needs a file");
    } else if (arg == "--shot-dir") {
      options.shot_dir = absolute(take_value());
      if (options.shot_dir.empty()) bad_option("--shot-dir needs a directory");
    } else if (arg == "--wav") {
      options.wav_file = absolute(take_value());
      if (options.wav_file.empty()) bad_option("--wav needs a file");
    } else if (arg == "--monkey") {
      options.monkey = true;
      // Any seed from 0 to LONG_MAX is accepted and stored as an unsigned 64-bit number.
      options.monkey_seed = static_cast<uint64_t>(number_in(arg, take_value(), 0, LONG_MAX));
    } else if (arg == "--trace") {
      options.trace_file = absolute(take_value());
      if (options.trace_file.empty()) bad_option("--trace needs a file");
    } else {
      bad_option("unknown option '" + arg + "'");
    }
  }
  // A window runs on the wall clock, which the game never sets.
  if (clock_given && !options.headless) bad_option("--clock needs --headless");
  // The directory change comes after parsing, so the paths already made absolute still name files
  // relative to where the program was started.
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    bad_option("cannot use the game directory " + dir + ": " + std::strerror(errno));
  }
  // A nonzero status from start, such as 2 for an unreadable script or 1 for no backend, becomes
  // the exit status before the game runs.
  if (const int status = platform::start(options); status != 0) return status;
  // The words end with a null like argv, and the count passed leaves that null out.
  words.push_back(nullptr);
  // If game_main returns, main falls off its end and the exit status is 0.
  tv::game_main(static_cast<int>(words.size()) - 1, words.data());
}
