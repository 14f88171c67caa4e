/*
 * Builds every data file of the game from the asset sources under one directory, and checks the
 * results. build_all loads fonts through a FontShelf and runs each drawing program through
 * picture(), which also fixes the required canvas size. It then enforces layout rules on the
 * pictures and encodes them in the raw-block and image-record forms of art.h. Figure files are
 * laid out slot by slot from the FIGURES table, and findings that do not stop the build are
 * collected as notes. check_files re-reads finished bytes on its own and returns problems instead
 * of exiting.
 */
#include "builder.h"

#include <algorithm>
#include <cstdio>

#include "figure_table.h"

namespace assets {

// The exact byte count each output must have; build_all and check_files both enforce it. Many
// counts follow from the encodings: mono.dat is 96 raw blocks of 2 bytes by 8 rows, 96 * 16 =
// 1536, and champ.dat is a 320 x 56 block, 80 * 56 = 4480.
const FileSize FILE_SIZES[] = {
    {"mono.dat", 1536},  {"micprint.dat", 1152},     {"champ.dat", 4480},
    {"small.dat", 1692}, {"mono.esi", 109 + 96 * 8}, {"micprint.esi", 109 + 96 * 7},
    {"kg1.dat", 7392},   {"num1.dat", 6272},         {"num2.dat", 6272},
    {"bd1.dat", 9200},   {"bd2.dat", 9200},          {"mon1.dat", 480},
    {"mon2.dat", 480},   {"klogo.dat", 2590},        {"dk.dat", 5824},
    {"dd.dat", 4368},    {"final.dat", 5616},        {"kvp1.dat", 3456},
    {"kvp2.dat", 2216},  {"kvp3.dat", 2924},         {"kvp4.dat", 2924},
    {"kvp5.dat", 3456},  {"kvp6.dat", 3006},         {"kvp7.dat", 3560},
    {"kvp8.dat", 3532},
};
const int FILE_COUNT = int(sizeof FILE_SIZES / sizeof FILE_SIZES[0]);

namespace {

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// Fixes the size each file needs, so a program that draws a different canvas fails here rather
// than through a wrong byte count later.
Picture picture(const std::string& dir, const std::string& rel, FontShelf& fonts, int w, int h) {
  Picture p = run_program(dir + "/" + rel, fonts);
  if (p.canvas.w != w || p.canvas.h != h)
    fail(p.file, "the canvas is " + std::to_string(p.canvas.w) + " x " +
                     std::to_string(p.canvas.h) + ", the file needs " + std::to_string(w) + " x " +
                     std::to_string(h));
  return p;
}

// Checks that a rectangle of a canvas holds only the given colour; the board
// and podium pieces rely on this where the game draws text over them.
void require_plain(const Picture& p, int x, int y, int w, int h, uint8_t colour,
                   const std::string& why) {
  // Stops at the first mismatching pixel. Reads with at(), so the rectangle must lie on the
  // canvas.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (p.canvas.at(i, j) != colour)
        fail(p.file, "pixel (" + std::to_string(i) + ", " + std::to_string(j) +
                         ") must be colour " + std::to_string(colour) + ": " + why);
}

// ------------------------------------------------------------ fonts

void require_glyphs(const Font& f, int from, int to, const std::string& output) {
  // The range is inclusive. With an output named, a plain glyph also passes, because Font::glyph
  // falls back to it.
  for (int c = from; c <= to; ++c)
    if (!f.glyph(c, output))
      fail(f.file, "no glyph for code " + std::to_string(c) + " ('" + char(c) + "')");
}

// A bitmap message font: 96 glyphs (codes 32..127), each a raw block 2 bytes
// wide of `rows` rows, inked pixels colour 3.
std::vector<uint8_t> message_font(const Font& f, int rows) {
  // Only 8 columns exist in the output, hence the width check. Code 127 is not required and is
  // written blank when missing, and any nonzero source pixel counts as ink. Example: text5 with 6
  // rows gives 96 blocks of 2 * 6 bytes, 1152 in all.
  if (f.cell_w != 8) fail(f.file, "message font glyphs are 8 pixels wide");
  require_glyphs(f, 32, 126, "dat");
  std::vector<uint8_t> out;
  for (int code = 32; code < 128; ++code) {
    Canvas g(8, rows);
    if (const Canvas* src = f.glyph(code, "dat")) {
      for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < 8; ++x) {
          bool ink = src->at(x, y) != 0;
          // Source rows at or below 'rows' are cut off, so ink there fails instead of being
          // dropped.
          if (ink && y >= rows)
            fail(f.file, "glyph '" + std::string(1, char(code)) + "' inks row " +
                             std::to_string(y) + ", below the " + std::to_string(rows) +
                             " rows of the message font; give it a 'dat' variant");
          if (ink) g.set(x, y, 3);
        }
    }
    append(out, encode_raw_block(g));
  }
  return out;
}

// An ".esi" font: the 109-byte header, then the glyph block (8 pixels a row,
// one byte a row) scrambled with the key.
std::vector<uint8_t> esi_font(const Font& f, int ascent, int cell_width,
                              const std::vector<uint8_t>& key) {
  require_glyphs(f, 32, 126, "esi");
  const int height = f.cell_h;
  // The header has 13 fixed bytes, followed at 13..108 by one advance width per glyph.
  std::vector<uint8_t> out(109, 0);
  out[0] = uint8_t(ascent);
  out[1] = 96;  // glyph count: codes 32..127
  out[2] = 0;   // first glyph is code 32
  out[3] = 1;   // proportional
  out[4] = uint8_t(cell_width);
  out[5] = uint8_t(height);
  out[6] = 1, out[7] = 0;  // row bytes
  out[8] = uint8_t(height), out[9] = 0;
  out[10] = 4;  // space width
  out[11] = 1;  // character spacing
  out[12] = 1;  // line spacing
  // Each width comes from a fixed width first, else from the ink of the esi variant, else from the
  // plain glyph.
  for (int i = 0; i < 96; ++i) out[13 + i] = uint8_t(f.width(32 + i, "esi"));
  for (int code = 32; code < 128; ++code) {
    const Canvas* g = f.glyph(code, "esi");
    for (int y = 0; y < height; ++y) {
      uint8_t row = 0;
      if (g)
        for (int x = 0; x < std::min(8, g->w); ++x)
          if (g->at(x, y) != 0) row |= uint8_t(0x80 >> x);
      out.push_back(row);
    }
  }
  // Only the glyph block is XORed, byte i with key[(i - 109) % 14], so the header stays readable.
  // The key must have at least 14 bytes.
  for (size_t i = 109; i < out.size(); ++i) out[i] ^= key[(i - 109) % 14];
  return out;
}

// The board's small font: 94 image records 8 x 7 (18 bytes) for codes 32..125,
// in the colours of the source.
std::vector<uint8_t> small_font(const Font& f) {
  if (f.cell_w != 8 || f.cell_h != 7) fail(f.file, "the small font's cells are 8 x 7");
  require_glyphs(f, 32, 125, "");
  std::vector<uint8_t> out;
  // require_glyphs has already checked the plain glyphs, so this lookup finds one. With 8 x 7
  // cells each record is 18 bytes, and 94 records make 1692.
  for (int code = 32; code <= 125; ++code) append(out, encode_image_record(*f.glyph(code)));
  return out;
}

// ------------------------------------------------------------ figures

// Backdrop of the stage behind the figures: every byte 11 hexadecimal, so the
// pixels alternate colour 0 and colour 1 across each row.
bool is_backdrop(const Canvas& c, int x, int y) { return c.at(x, y) == (x % 2 == 1 ? 1 : 0); }

// Writes the frames in table order. Each must begin at its table offset and fill exactly the space
// up to the next offset, or up to the file's byte count for the last. Frame f is cut from its pose
// at (x_shift + dx, dy) with the size from its 'frame' line.
std::vector<uint8_t> figure_file(int p, const Picture& pic, Canvas* portrait,
                                 std::vector<std::string>* notes) {
  const FigurePicture& fp = FIGURES[p];
  std::string name = fp.file;
  if (pic.canvas.w != FIGURE_W || pic.canvas.h != FIGURE_H)
    fail(pic.file, "a figure picture's canvas is 56 x 48");
  std::vector<uint8_t> out;
  const Canvas* rest = nullptr;
  for (int f = 0; f < fp.frame_count; ++f) {
    auto fr = pic.frames.find(f);
    if (fr == pic.frames.end()) fail(pic.file, "frame " + std::to_string(f) + " is not given");
    // A frame in frames always has a size, because the 'frame' command sets both.
    const auto& frame_size = pic.frame_sizes.at(f);
    const Canvas& pose = pic.poses.at(fr->second);
    const FrameSpot& s = fp.frames[f];
    int end = f + 1 < fp.frame_count ? fp.frames[f + 1].offset : fp.bytes;
    int x = fp.x_shift + s.dx, y = s.dy, w = frame_size.first, h = frame_size.second;
    std::string what = name + " frame " + std::to_string(f);
    // Each earlier record was checked to fill its slot, so this can fail only when the first
    // offset is not 0.
    if (int(out.size()) != s.offset) fail(pic.file, what + " does not start at its offset");
    // Example: a 20 x 10 frame is 40 bits, 5 bytes a row, so its record is 4 + 50 = 54 bytes, and
    // the next offset must be 54 past this one.
    if (image_record_size(w, h) != end - s.offset)
      fail(pic.file, what + ": " + std::to_string(w) + " x " + std::to_string(h) + " makes a " +
                         std::to_string(image_record_size(w, h)) +
                         "-byte record; the frame table leaves " + std::to_string(end - s.offset));
    if (x + w > FIGURE_W || y + h > FIGURE_H)
      fail(pic.file, what + ": " + std::to_string(w) + " x " + std::to_string(h) + " at (" +
                         std::to_string(x) + ", " + std::to_string(y) +
                         ") leaves the 56 x 48 figure area");
    append(out, encode_image_record(pose.crop(x, y, w, h)));
    // Frame 0's pose is the rest pose. Outside frame 0's rectangle it may hold only the backdrop,
    // so the portrait can show the whole 56 x 48 area.
    if (f == 0) {
      rest = &pose;
      // The portrait is the whole figure area: frame 0 over the backdrop.
      for (int j = 0; j < FIGURE_H; ++j)
        for (int i = 0; i < FIGURE_W; ++i) {
          bool in = i >= x && i < x + w && j >= y && j < y + h;
          if (!in && !is_backdrop(pose, i, j))
            fail(pic.file, "the rest pose draws at (" + std::to_string(i) + ", " +
                               std::to_string(j) + "), outside frame 0");
        }
      *portrait = pose;
    } else {
      // A frame shows only its own rectangle: whatever its pose changes
      // outside it (compared with the pose it was drawn from, else the rest
      // pose) never reaches the screen.
      const Canvas* ref = rest;
      auto base = pic.pose_bases.find(fr->second);
      if (base != pic.pose_bases.end()) ref = &pic.poses.at(base->second);
      // Stray pixels outside the frame are counted and reported as a note, not as a failure.
      int outside = 0;
      for (int j = 0; j < FIGURE_H; ++j)
        for (int i = 0; i < FIGURE_W; ++i) {
          bool in = i >= x && i < x + w && j >= y && j < y + h;
          if (!in && pose.at(i, j) != ref->at(i, j)) ++outside;
        }
      if (outside)
        notes->push_back(what + " (pose '" + fr->second + "'): " + std::to_string(outside) +
                         " changed pixels lie outside the frame and are never shown");
    }
  }
  // The file must come to the table's byte count, and frame numbers beyond the table fail because
  // they would never be written.
  if (int(out.size()) != fp.bytes) fail(pic.file, name + " does not fill its byte count");
  for (auto& [f, pose] : pic.frames)
    if (f >= fp.frame_count)
      fail(pic.file, "frame " + std::to_string(f) + " is not in the frame table");
  return out;
}

}  // namespace

BuildResult build_all(const std::string& dir, const std::vector<uint8_t>& key) {
  BuildResult r;
  Files& files = r.files;
  // Fonts are looked up by name in DIR/fonts.
  FontShelf fonts(dir + "/fonts");

  // Fonts.
  const Font& text8 = fonts.get("text8");
  const Font& text5 = fonts.get("text5");
  if (text8.cell_w != 8 || text8.cell_h != 8) fail(text8.file, "text8 cells are 8 x 8");
  if (text5.cell_w != 8 || text5.cell_h != 7) fail(text5.file, "text5 cells are 8 x 7");
  // The score digits and '-' must be 5 wide in the esi form; check_files tests the built bytes for
  // the same rule.
  for (int c : {'-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})
    if (text5.width(c, "esi") != 5)
      fail(text5.file, std::string("'") + char(c) + "' must be 5 pixels wide (scores step 6)");
  files["mono.dat"] = message_font(text8, 8);
  // text5 cells are 7 rows, but only 6 go into micprint.dat, so glyphs that ink row 6 need a 'dat'
  // variant.
  files["micprint.dat"] = message_font(text5, 6);
  files["mono.esi"] = esi_font(text8, 7, 8, key);
  files["micprint.esi"] = esi_font(text5, 6, 5, key);
  files["small.dat"] = small_font(fonts.get("board"));

  // Splash pictures and the champions banner (stage colours).
  files["champ.dat"] = encode_raw_block(picture(dir, "titles/champ.art", fonts, 320, 56).canvas);
  {
    Canvas logo = picture(dir, "titles/klogo.art", fonts, 216, 48).canvas;
    // The game reads two bytes less than the block: its last 8 pixels (the
    // right end of the bottom row) never come from the file.
    for (int x = 208; x < 216; ++x)
      if (logo.at(x, 47) != 0)
        fail(dir + "/titles/klogo.art", "the last 8 pixels of the bottom row must stay colour 0");
    std::vector<uint8_t> b = encode_raw_block(logo);
    // 216 x 48 encodes to 54 * 48 = 2592 bytes, and dropping 2 leaves 2590. The last row stored is
    // row 47 (bank 1), so the cut removes its pixels 208 to 215, which the check above keeps at
    // colour 0.
    b.resize(2590);
    files["klogo.dat"] = b;
  }
  files["dk.dat"] = encode_raw_block(picture(dir, "titles/dk.art", fonts, 224, 104).canvas);
  files["dd.dat"] = encode_raw_block(picture(dir, "titles/dd.art", fonts, 168, 104).canvas);
  files["final.dat"] = encode_raw_block(picture(dir, "titles/final.art", fonts, 216, 104).canvas);

  // Big numerals: 7 blocks 56 x 64 stacked in file order.
  for (const char* n : {"1", "2"}) {
    Canvas c = picture(dir, std::string("numerals/num") + n + ".art", fonts, 56, 448).canvas;
    std::vector<uint8_t> num;
    // A 56 x 448 canvas is cut into seven 56 x 64 blocks of 14 * 64 = 896 bytes each, 6272 in all.
    for (int b = 0; b < 7; ++b) append(num, encode_raw_block(c.crop(0, 64 * b, 56, 64)));
    files[std::string("num") + n + ".dat"] = num;
  }

  // Board pieces.
  {
    Picture edge = picture(dir, "board/edge.art", fonts, 4, 152);
    Picture header = picture(dir, "board/header.art", fonts, 48, 32);
    Picture square = picture(dir, "board/square.art", fonts, 48, 24);
    Picture cats = picture(dir, "board/category-strip.art", fonts, 320, 32);
    Picture blank = picture(dir, "board/blank-tile.art", fonts, 48, 18);
    Picture phrases = picture(dir, "board/phrase-strip.art", fonts, 320, 32);
    // The small font's records paint their own colour-0 paper: the places
    // where category names go must be colour 0 too.
    require_plain(header, 3, 8, 43, 15, 0, "category names are drawn here (rows 8 to 22)");
    for (int i = 0; i < 6; ++i) {
      require_plain(cats, 17 + 48 * i, 2, 46, 7, 0, "category names are drawn here (row 170)");
      require_plain(cats, 17 + 48 * i, 10, 46, 7, 0, "category names are drawn here (row 178)");
    }
    for (int round = 1; round <= 2; ++round) {
      std::string n = std::to_string(round);
      Picture labels = picture(dir, "board/labels" + n + ".art", fonts, 48, 40);
      Picture values = picture(dir, "board/value-strip" + n + ".art", fonts, 320, 32);
      Picture mono = picture(dir, "board/mono-labels" + n + ".art", fonts, 48, 40);
      // The monochrome labels may use only colours 0, 1 and 3.
      for (uint8_t c : mono.canvas.px)
        if (c == 2) fail(mono.file, "the monochrome labels may not use colour 2");
      // Block order in bdN.dat: edge, header, square, five 8-row label strips, categories, values,
      // blank tile, phrases. That is 152 + 384 + 288 + 5 * 96 + 2560 + 2560 + 216 + 2560 = 9200
      // bytes. monN.dat holds the five mono strips, 480 bytes, and only labels, values and mono
      // labels differ between the two rounds.
      std::vector<uint8_t> bd;
      append(bd, encode_raw_block(edge.canvas));
      append(bd, encode_raw_block(header.canvas));
      append(bd, encode_raw_block(square.canvas));
      std::vector<uint8_t> mon;
      for (int row = 0; row < 5; ++row) {
        append(bd, encode_raw_block(labels.canvas.crop(0, 8 * row, 48, 8)));
        append(mon, encode_raw_block(mono.canvas.crop(0, 8 * row, 48, 8)));
      }
      append(bd, encode_raw_block(cats.canvas));
      append(bd, encode_raw_block(values.canvas));
      append(bd, encode_raw_block(blank.canvas));
      append(bd, encode_raw_block(phrases.canvas));
      files["bd" + n + ".dat"] = bd;
      files["mon" + n + ".dat"] = mon;
    }
  }

  // The podium and the figures.
  {
    Picture podium = picture(dir, "stage/podium.art", fonts, 112, 72);
    require_plain(podium, 32, 2, 48, 8, 0,
                  "the score plate (rows 74 to 81) is dark behind the score");
    // The panel colour is sampled at (25, 25), inside the rectangle checked below, so the whole
    // name area must be that single colour.
    uint8_t panel = podium.canvas.at(25, 25);
    if (panel == 0 || panel == 2)
      fail(podium.file,
           "the name panel must differ from colour 2 (names) and colour 0 (monochrome names)");
    require_plain(podium, 25, 24, 62, 10, panel, "names are drawn here (rows 96 to 105)");
    // kg1.dat is the 112 x 72 podium block of 2016 bytes, followed by one 56 x 48 portrait block
    // of 672 bytes per figure, in figure order.
    std::vector<uint8_t> kg1 = encode_raw_block(podium.canvas);
    for (int p = 0; p < FIGURE_PICTURES; ++p) {
      std::string src = "figures/kvp" + std::to_string(p + 1) + ".art";
      // Figure programs are run directly, since figure_file checks their canvas size itself.
      Picture pic = run_program(dir + "/" + src, fonts);
      Canvas portrait;
      files[FIGURES[p].file] = figure_file(p, pic, &portrait, &r.notes);
      append(kg1, encode_raw_block(portrait));
    }
    files["kg1.dat"] = kg1;
  }

  // Every listed file must have been built at its exact size; files that are not in the list are
  // not checked here.
  for (int i = 0; i < FILE_COUNT; ++i) {
    auto f = files.find(FILE_SIZES[i].name);
    if (f == files.end()) fail(FILE_SIZES[i].name, "was not built");
    if (int(f->second.size()) != FILE_SIZES[i].bytes)
      fail(FILE_SIZES[i].name, "built with " + std::to_string(f->second.size()) + " bytes, needs " +
                                   std::to_string(FILE_SIZES[i].bytes));
  }
  return r;
}

// ------------------------------------------------------------ checks on the bytes

std::vector<std::string> check_files(const Files& files, const std::vector<uint8_t>& key) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& file, const std::string& what) {
    problems.push_back(file + ": " + what);
  };
  for (int i = 0; i < FILE_COUNT; ++i) {
    auto f = files.find(FILE_SIZES[i].name);
    if (f == files.end())
      problem(FILE_SIZES[i].name, "missing");
    else if (int(f->second.size()) != FILE_SIZES[i].bytes)
      problem(FILE_SIZES[i].name, "has " + std::to_string(f->second.size()) + " bytes, needs " +
                                      std::to_string(FILE_SIZES[i].bytes));
  }
  // Later checks index into the files at fixed offsets, so they run only after every file exists
  // at its required size.
  if (!problems.empty()) return problems;

  // Message fonts: every pixel is paper (0) or ink (3).
  for (const char* name : {"mono.dat", "micprint.dat"})
    for (uint8_t b : files.at(name))
      for (int k = 0; k < 4; ++k) {
        // Each byte holds four pixels, and a value of 1 or 2 anywhere is an error. The goto leaves
        // both loops, so at most one such problem is reported for the two fonts together.
        int v = (b >> (2 * k)) & 3;
        if (v == 1 || v == 2) {
          problem(name, "a glyph pixel is neither 0 nor 3");
          goto fonts_done;
        }
      }
fonts_done:

  // The small font: 94 records of 8 x 7.
  {
    const auto& s = files.at("small.dat");
    // Records are 18 bytes apart. Header bytes 16, 0, 7, 0 mean 16 bits (8 pixels) wide and 7
    // rows.
    for (int c = 0; c < 94; ++c)
      if (s[18 * c] != 16 || s[18 * c + 1] != 0 || s[18 * c + 2] != 7 || s[18 * c + 3] != 0)
        problem("small.dat", "record " + std::to_string(c + 32) + " is not 8 x 7");
  }

  // ".esi" fonts: header and glyph block agree with the file size; the score
  // digits advance 6 in slot 1.
  for (const char* name : {"mono.esi", "micprint.esi"}) {
    const auto& e = files.at(name);
    int count = int8_t(e[1]), height = int8_t(e[5]);
    int row_bytes = e[6] | e[7] << 8, glyph_bytes = e[8] | e[9] << 8;
    // The header must describe 96 glyphs from code 32, one byte a row and one row per pixel of
    // height. The file size must be 109 plus 96 glyphs of that size, 109 + 96 * 8 for mono.esi.
    if (count != 96 || e[2] != 0 || row_bytes != 1 || glyph_bytes != height ||
        int(e.size()) != 109 + count * glyph_bytes)
      problem(name, "header and glyph block disagree");
    (void)key;
  }
  {
    const auto& e = files.at("micprint.esi");
    for (int c : {'-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})
      if (e[13 + c - 32] != 5)
        problem("micprint.esi", std::string("'") + char(c) + "' is not 5 wide");
  }

  // Figure pictures: each frame's record fills its slot exactly and stays
  // inside the figure area.
  for (int p = 0; p < FIGURE_PICTURES; ++p) {
    const FigurePicture& fp = FIGURES[p];
    const auto& bytes = files.at(fp.file);
    for (int f = 0; f < fp.frame_count; ++f) {
      const FrameSpot& s = fp.frames[f];
      int end = f + 1 < fp.frame_count ? fp.frames[f + 1].offset : fp.bytes;
      Canvas c;
      std::string what = "frame " + std::to_string(f);
      // A slot runs from its offset to the next frame's offset or to the file's end. A header that
      // claims more rows than fit fails here.
      if (!decode_image_record(&bytes[s.offset], size_t(end - s.offset), &c)) {
        problem(fp.file, what + " does not fit its slot");
        continue;
      }
      // A record that fits but is smaller than its slot leaves unused bytes.
      if (image_record_size(c.w, c.h) != end - s.offset) problem(fp.file, what + " leaves a gap");
      if (fp.x_shift + s.dx + c.w > FIGURE_W || s.dy + c.h > FIGURE_H)
        problem(fp.file, what + " leaves the figure area");
    }
    // Only entries 0 and 2 of each figure's ANIMATIONS row are checked, for up to 7 steps or until
    // ANIMATION_STOP.
    for (int a = 0; a < 4; a += 2)
      for (int s = 0; s < 7; ++s) {
        int f = ANIMATIONS[p][a][s];
        if (f == ANIMATION_STOP) break;
        if (f >= fp.frame_count) problem(fp.file, "animation names a missing frame");
      }
  }
  return problems;
}

}  // namespace assets
