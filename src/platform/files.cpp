#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/core.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string describe(const char* name, long bytes) {
  return std::string(name) + " " + std::to_string(bytes);
}

#ifdef TRIVORAM_TEST_HOOKS
// Test builds only: TRIVORAM_TEST_SLOW_WRITES=MICROSECONDS makes a replacement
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

namespace {

// Replacements begun and not yet finished.  The game has one at a time; a
// few slots leave room without any allocation.
struct Pending {
  int fd = -1;
  std::string name;
  std::string temp;
};
Pending pending[4];

void discard(Pending& p) {
  if (p.fd < 0) return;
  ::close(p.fd);
  ::unlink(p.temp.c_str());
  p.fd = -1;
}

}  // namespace

int begin_replace(const char* name) {
  // rename() could never put a file where a directory (or any other thing
  // that is not a regular file) stands.
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  for (int handle = 0; handle < static_cast<int>(std::size(pending)); ++handle) {
    Pending& p = pending[handle];
    if (p.fd >= 0) continue;
    p.name = name;
    p.temp =
        p.name + ".tmp" + std::to_string(getpid()) + (handle ? "-" + std::to_string(handle) : "");
    p.fd = ::open(p.temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return p.fd < 0 ? -1 : handle;
  }
  return -1;
}

int finish_replace(int handle, const void* data, size_t count) {
  if (handle < 0 || handle >= static_cast<int>(std::size(pending)) || pending[handle].fd < 0)
    return -1;
  Pending& p = pending[handle];
  const char* bytes = static_cast<const char*>(data);
  size_t left = count;
  const useconds_t pause = write_pause();
  while (left > 0) {
    ssize_t n = ::write(p.fd, bytes, pause ? std::min<size_t>(left, 16) : left);
    if (pause) ::usleep(pause);
    if (n < 0) {
      if (errno == EINTR) continue;
      discard(p);
      return -1;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  const int fd = p.fd;
  p.fd = -1;
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (pause) ::usleep(pause);
  if (!synced || !closed || std::rename(p.temp.c_str(), p.name.c_str()) != 0) {
    ::unlink(p.temp.c_str());
    return -1;
  }
  trace_event("file-write", describe(p.name.c_str(), static_cast<long>(count)).c_str());
  core::file_changed(p.name.c_str());
  return 0;
}

int replace_file(const char* name, const void* data, size_t count) {
  const int handle = begin_replace(name);
  return handle < 0 ? -1 : finish_replace(handle, data, count);
}

namespace core {

void discard_pending_replacements() {
  for (Pending& p : pending) discard(p);
}

}  // namespace core

int delete_file(const char* name) {
  if (std::remove(name) == 0) {
    trace_event("file-delete", name);
    core::file_changed(name);
    return 0;
  }
  return errno == ENOENT ? 0 : -1;
}

}  // namespace platform
