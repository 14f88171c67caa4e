#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The directory part of a file name ("." for a bare name) and the rest.
std::string directory_of(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string base_of(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The process that wrote a temporary file "NAME.tmpPID" or "NAME.tmpPID-N",
// or -1 when the entry is not one of ours.
long writer_of(const char* entry, const std::string& prefix) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return -1;
  const char* at = entry + prefix.size();
  long pid = 0;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return -1;
  for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
    pid = pid * 10 + (*at - '0');
    if (pid > INT_MAX) return -1;
  }
  if (*at == '-') {
    ++at;
    if (!std::isdigit(static_cast<unsigned char>(*at))) return -1;
    while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
  }
  return *at == '\0' ? pid : -1;
}

// A run killed in the middle of a replacement leaves its temporary file
// behind.  The next replacement of the same file clears those whose writer
// is gone, so they never pile up beside the state files; a writer that may
// still be at work (another game on the same directory) keeps its own.
void clear_stale_temporaries(const std::string& name) {
#ifndef __EMSCRIPTEN__
  DIR* dir = ::opendir(directory_of(name).c_str());
  if (!dir) return;
  const std::string prefix = base_of(name) + ".tmp";
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = writer_of(entry->d_name, prefix);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
#else
  (void)name;
#endif
}

// Makes the rename itself last through a power cut: without this the new
// directory entry may still be in memory only.  The replacement has already
// happened, so a directory that cannot be synced is no failure of it.
void sync_directory_of(const std::string& name) {
#ifndef __EMSCRIPTEN__
  const int fd = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  (void)name;
#endif
}

}  // namespace

int begin_replace(const char* name) {
  // rename() could never put a file where a directory (or any other thing
  // that is not a regular file) stands.
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  clear_stale_temporaries(name);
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
  sync_directory_of(p.name);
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
  // unlink, not remove: a directory that happens to bear the name is never
  // the game's to delete.
  if (::unlink(name) == 0) {
    trace_event("file-delete", name);
    core::file_changed(name);
    return 0;
  }
  return errno == ENOENT ? 0 : -1;
}

}  // namespace platform
