// libFuzzer target: the font loader on whatever bytes an ".esi" or SET file
// might hold, then every character and string drawn with the result near
// and past the screen's edges.  The input layout is in font_exercise.h.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/font_exercise.h"
#include "platform/platform.h"

// The few platform services the graphics engine touches.  The screen is a
// heap block of exactly its size, so any write past it is caught.
namespace platform {

uint8_t* screen_memory() {
  static uint8_t* memory = static_cast<uint8_t*>(std::calloc(SCREEN_BYTES, 1));
  return memory;
}
int set_video_mode(int, int, int) { return 0; }
void trace_event(const char*, const char*) {}

}  // namespace platform

namespace {

std::string folder;

void remove_folder() {
  std::remove((folder + "/font.esi").c_str());
  std::remove((folder + "/font.set").c_str());
  rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/trivoram-font-fuzz-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  folder = name;
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = font_exercise::run(folder, data, size).problem;
  if (!problem.empty()) {
    std::fprintf(stderr, "font fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
