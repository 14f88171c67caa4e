// The game's data files: plain files in the game directory (the current
// directory), opened, read or written in one piece and closed at once.  These
// thin wrappers exist so that every file event reaches the --trace file and so
// that the two state files are replaced whole, never left torn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Reads at most `count` bytes of the file into `destination`.  Returns the
// number of bytes read (0..count), or -1 when the file cannot be opened.
long read_file(const char* name, void* destination, size_t count);

// Reads from `offset` on; -1 when the file cannot be opened or positioned.
long read_file_at(const char* name, long offset, void* destination, size_t count);

// True when the file exists and can be opened for reading.
bool file_exists(const char* name);

// Length of the file in bytes, or -1 when it cannot be opened.
long file_length(const char* name);

// Replaces the file with exactly these bytes: written to a temporary file in
// the same directory, flushed, and renamed over the old one (the directory
// flushed too), so a crash or a power cut leaves either the old file or the
// new one.  Temporary files of the same name left by a killed run are cleared
// first.  Returns 0, or -1 when the file cannot be written (the old file is
// then untouched).
int replace_file(const char* name, const void* data, size_t count);

// replace_file in two steps, for a caller that must know the file can be
// written before it does its other work: begin_replace creates the temporary
// file now and gives a handle (>= 0), or -1 when it cannot be created or the
// name cannot be replaced by a file (a directory of that name).
// finish_replace writes, flushes and renames it as replace_file does (0 or
// -1, the temporary file removed either way).  A replacement begun and not
// finished leaves nothing behind: the program's end removes the file.
int begin_replace(const char* name);
int finish_replace(int handle, const void* data, size_t count);

// Deletes the file; 0 on success or when it did not exist, -1 otherwise (a
// directory of that name is left alone).
int delete_file(const char* name);

}  // namespace platform
