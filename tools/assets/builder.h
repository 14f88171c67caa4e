// The game's picture and font files: what each one holds and how the builder
// makes it from the sources under assets/.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "art.h"

namespace assets {

using Files = std::map<std::string, std::vector<uint8_t>>;

// Every file the builder writes, with its exact byte count.
struct FileSize {
  const char* name;
  int bytes;
};
extern const FileSize FILE_SIZES[];
extern const int FILE_COUNT;

// What the contact sheet needs besides the files: the figure poses, for the
// notes on frames that change more than their own area.
struct BuildResult {
  Files files;
  std::vector<std::string> notes;
};

// Builds every file from the sources in assets_dir; fails the build (exit 1)
// with a message on any source error or layout mismatch.
BuildResult build_all(const std::string& assets_dir, const std::vector<uint8_t>& esi_key);

// Checks the finished files against their layouts; returns the problems found.
std::vector<std::string> check_files(const Files& files, const std::vector<uint8_t>& esi_key);

// Renders every picture, font and frame, in the colours it is shown in, into
// a PNG file.  Returns false (with a message on stderr) when it cannot write.
bool write_contact_sheet(const Files& files, const std::vector<uint8_t>& esi_key,
                         const std::string& png_path);

}  // namespace assets
