// Start-up time to the first presented frame: the platform alone (in this
// process), and the whole program with its data files when it has been built.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"

namespace {

// The trivoram program with --trace; the time until the trace names the first
// presented frame.
void whole_program() {
  const std::string binary = std::string(TRIVORAM_BINARY_DIR) + "/trivoram";
  if (access(binary.c_str(), X_OK) != 0) {
    std::printf("whole program: %s not built\n", binary.c_str());
    return;
  }
  const std::string trace = "/tmp/trivoram_bench_" + std::to_string(getpid()) + ".trace";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(binary.c_str(), binary.c_str(), "--dir", TRIVORAM_GAME_DIR, "--trace", trace.c_str(),
          "--volume", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  double seen = -1;
  while (bench::seconds_since(start) < 20.0) {
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(" present ") != std::string::npos) {
      seen = bench::seconds_since(start);
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::printf("whole program: ended with status %d before presenting a frame\n",
                  WEXITSTATUS(status));
      unlink(trace.c_str());
      return;
    }
    usleep(500);
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  unlink(trace.c_str());
  if (seen < 0) {
    std::printf("whole program: no frame within 20 s\n");
  } else {
    std::printf(
        "whole program: first frame presented %.1f ms after the start (ended with status %d)\n",
        seen * 1e3, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
}

}  // namespace

int main() {
  bench::use_dummy_drivers();
  whole_program();

  const auto start = std::chrono::steady_clock::now();
  bench::start_window(true);
  const double opened = bench::seconds_since(start);
  platform::set_video_mode(4, 1, 17);
  platform::screen_memory()[4000] = 0xE4;
  // idle presents first and then sleeps to the next tick: the trace line's
  // stamp (milliseconds since the platform started) says when it presented.
  const std::string& trace = platform::recorded_trace();
  while (trace.find(" present ") == std::string::npos) platform::idle();
  const size_t line = trace.rfind('\n', trace.find(" present "));
  const long stamp = std::stol(trace.substr(line == std::string::npos ? 0 : line + 1));
  std::printf(
      "platform alone: window and audio open in %.1f ms, first frame presented %.1f ms later\n",
      opened * 1e3, static_cast<double>(stamp));
  platform::set_video_mode(3, 0, 0);
  platform::exit_program(0);
}
