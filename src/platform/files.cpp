#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

std::string describe(const char* name, long bytes) {
  return std::string(name) + " " + std::to_string(bytes);
}

#ifdef TRIVORAM_TEST_HOOKS
// Test builds only: TRIVORAM_TEST_SLOW_WRITES=MICROSECONDS makes replace_file
// write 16 bytes at a time and pause this long after each piece and before
// the rename, so that a test can kill the program in the middle of a write.
useconds_t write_pause() {
  static const useconds_t pause = [] {
    const char* text = std::getenv("TRIVORAM_TEST_SLOW_WRITES");
    return text ? static_cast<useconds_t>(std::strtoul(text, nullptr, 10)) : 0u;
  }();
  return pause;
}
#else
constexpr useconds_t write_pause() { return 0; }
#endif

}  // namespace

long read_file_at(const char* name, long offset, void* destination, size_t count) {
  FILE* f = std::fopen(name, "rb");
  if (!f) {
    trace_event("file-open-failed", name);
    return -1;
  }
  trace_event("file-open", name);
  if (offset != 0 && std::fseek(f, offset, SEEK_SET) != 0) {
    std::fclose(f);
    return -1;
  }
  size_t got = count == 0 ? 0 : std::fread(destination, 1, count, f);
  std::fclose(f);
  trace_event("file-read", describe(name, static_cast<long>(got)).c_str());
  return static_cast<long>(got);
}

long read_file(const char* name, void* destination, size_t count) {
  return read_file_at(name, 0, destination, count);
}

bool file_exists(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

long file_length(const char* name) {
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

int replace_file(const char* name, const void* data, size_t count) {
  std::string temp = std::string(name) + ".tmp" + std::to_string(getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  const char* p = static_cast<const char*>(data);
  size_t left = count;
  const useconds_t pause = write_pause();
  while (left > 0) {
    ssize_t n = ::write(fd, p, pause ? std::min<size_t>(left, 16) : left);
    if (pause) ::usleep(pause);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return -1;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return -1;
  }
  if (pause) ::usleep(pause);
  if (std::rename(temp.c_str(), name) != 0) {
    ::unlink(temp.c_str());
    return -1;
  }
  trace_event("file-write", describe(name, static_cast<long>(count)).c_str());
  return 0;
}

int delete_file(const char* name) {
  if (std::remove(name) == 0) {
    trace_event("file-delete", name);
    return 0;
  }
  return errno == ENOENT ? 0 : -1;
}

}  // namespace platform
