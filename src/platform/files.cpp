#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/core.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string describe(const char* name, long bytes) {
  return std::string(name) + " " + std::to_string(bytes);
}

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
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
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
  if (std::rename(temp.c_str(), name) != 0) {
    ::unlink(temp.c_str());
    return -1;
  }
  trace_event("file-write", describe(name, static_cast<long>(count)).c_str());
  core::file_changed(name);
  return 0;
}

int delete_file(const char* name) {
  if (std::remove(name) == 0) {
    trace_event("file-delete", name);
    core::file_changed(name);
    return 0;
  }
  return errno == ENOENT ? 0 : -1;
}

}  // namespace platform
