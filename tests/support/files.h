// Whole files as bytes, for tests that make or damage game directories.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_files {

using Bytes = std::vector<uint8_t>;

// The file's bytes; empty when it cannot be read.
Bytes read_bytes(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace test_files
