// trivoram-assets: builds the game's picture and font files from the text
// sources under assets/, checks them, and draws the contact sheet.
//
//   trivoram-assets --assets DIR --out DIR [--sheet FILE.png]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "builder.h"
#include "graphics/graphics.h"

int main(int argc, char** argv) {
  std::string assets_dir, out_dir, sheet;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--assets" || a == "--out" || a == "--sheet") && i + 1 < argc) {
      std::string v = argv[++i];
      (a == "--assets" ? assets_dir : a == "--out" ? out_dir : sheet) = v;
    } else {
      std::fprintf(stderr, "usage: trivoram-assets --assets DIR --out DIR [--sheet FILE.png]\n");
      return 2;
    }
  }
  if (assets_dir.empty() || out_dir.empty()) {
    std::fprintf(stderr, "usage: trivoram-assets --assets DIR --out DIR [--sheet FILE.png]\n");
    return 2;
  }
  std::vector<uint8_t> key(tv::ESI_SCRAMBLE_KEY, tv::ESI_SCRAMBLE_KEY + 14);

  assets::BuildResult built = assets::build_all(assets_dir, key);
  std::vector<std::string> problems = assets::check_files(built.files, key);
  for (const std::string& p : problems) std::fprintf(stderr, "asset builder: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  for (const std::string& n : built.notes)
    std::fprintf(stderr, "asset builder: note: %s\n", n.c_str());

  for (const auto& [name, bytes] : built.files) {
    std::string path = out_dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "asset builder: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!sheet.empty() && !assets::write_contact_sheet(built.files, key, sheet)) return 1;
  return 0;
}
