#include <cstdio>

#include "platform/core.h"

namespace platform::core {

std::unique_ptr<Backend> make_sdl_backend(const Options&) {
  std::fprintf(stderr, "trivoram: the window is not available yet; use --headless\n");
  return nullptr;
}

}  // namespace platform::core
