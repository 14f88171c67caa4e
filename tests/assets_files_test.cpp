// The built picture and font files: sizes and layouts, the glyph forms, the
// figure frames against the game's frame table, the ".esi" fonts through the
// engine's loader, and a rebuild that must give the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tools/assets/figure_table.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "screens/figures.h"
#include "support/fonts.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes game_file(const std::string& name) {
  return read_file(std::string(TRIVORAM_GAME_DIR) + "/" + name);
}

// A raw screen block decoded to one colour index per pixel (rows top first).
struct Block {
  int w = 0, h = 0;
  std::vector<int> px;
  int at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Block raw_block(const Bytes& b, size_t offset, int width_bytes, int rows) {
  Block k{width_bytes * 4, rows, std::vector<int>(size_t(width_bytes) * 4 * rows)};
  for (int y = 0; y < rows; ++y) {
    size_t row = offset + size_t((y % 2) * (rows / 2) + y / 2) * width_bytes;
    for (int x = 0; x < k.w; ++x)
      k.px[size_t(y) * k.w + x] = (b.at(row + x / 4) >> (6 - 2 * (x % 4))) & 3;
  }
  return k;
}

// ------------------------------------------------------------ sizes and layouts

struct Piece {
  int width_bytes, rows, count;  // raw blocks; width 0 = image records of `rows` bytes
};

struct Layout {
  const char* name;
  int size;
  std::vector<Piece> pieces;
};

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> table = {
      {"mono.dat", 1536, {{2, 8, 96}}},
      {"micprint.dat", 1152, {{2, 6, 96}}},
      {"champ.dat", 4480, {{80, 56, 1}}},
      {"small.dat", 1692, {{0, 18, 94}}},
      {"kg1.dat", 7392, {{28, 72, 1}, {14, 48, 8}}},
      {"num1.dat", 6272, {{14, 64, 7}}},
      {"num2.dat", 6272, {{14, 64, 7}}},
      {"bd1.dat",
       9200,
       {{1, 152, 1}, {12, 32, 1}, {12, 24, 1}, {12, 8, 5}, {80, 32, 2}, {12, 18, 1}, {80, 32, 1}}},
      {"bd2.dat",
       9200,
       {{1, 152, 1}, {12, 32, 1}, {12, 24, 1}, {12, 8, 5}, {80, 32, 2}, {12, 18, 1}, {80, 32, 1}}},
      {"mon1.dat", 480, {{12, 8, 5}}},
      {"mon2.dat", 480, {{12, 8, 5}}},
      {"klogo.dat", 2590, {{54, 48, 1}}},  // read 2 bytes short of its block
      {"dk.dat", 5824, {{56, 104, 1}}},
      {"dd.dat", 4368, {{42, 104, 1}}},
      {"final.dat", 5616, {{54, 104, 1}}},
      {"kvp1.dat", 3456, {}},
      {"kvp2.dat", 2216, {}},
      {"kvp3.dat", 2924, {}},
      {"kvp4.dat", 2924, {}},
      {"kvp5.dat", 3456, {}},
      {"kvp6.dat", 3006, {}},
      {"kvp7.dat", 3560, {}},
      {"kvp8.dat", 3532, {}},
  };
  return table;
}

TEST(AssetFiles, EveryFileHasItsExactSize) {
  for (const Layout& l : layouts()) {
    int from_pieces = 0;
    for (const Piece& p : l.pieces)
      from_pieces += (p.width_bytes ? p.width_bytes * p.rows : p.rows) * p.count;
    if (!l.pieces.empty() && std::string(l.name) != "klogo.dat") {
      EXPECT_EQ(from_pieces, l.size) << l.name;
    }
    EXPECT_EQ(int(game_file(l.name).size()), l.size) << l.name;
  }
  // The ".esi" fonts: 109-byte header, then 96 glyphs of one byte a row.
  EXPECT_EQ(game_file("mono.esi").size(), 109u + 96 * 8);
  EXPECT_EQ(game_file("micprint.esi").size(), 109u + 96 * 7);
}

TEST(AssetFiles, MessageFontsAreInkThreeOnPaperZero) {
  struct Case {
    const char* file;
    int rows;
  } cases[] = {{"mono.dat", 8}, {"micprint.dat", 6}};
  for (const Case& c : cases) {
    Bytes f = game_file(c.file);
    ASSERT_EQ(f.size(), size_t(96 * 2 * c.rows));
    for (int code = 32; code < 127; ++code) {
      Block g = raw_block(f, size_t(code - 32) * 2 * c.rows, 2, c.rows);
      int ink = 0;
      for (int v : g.px) {
        EXPECT_TRUE(v == 0 || v == 3) << c.file << " code " << code;
        ink += v == 3;
      }
      EXPECT_EQ(ink > 0, code != ' ') << c.file << " code " << code;
    }
  }
}

// The glyph of 'A' is bytes 528 to 543 of "mono.dat": its even rows first,
// then its odd rows, two bytes a row; it is the same letter as slot 0's.
TEST(AssetFiles, MonoGlyphOfAIsInBankOrderAndMatchesTheSlotFont) {
  Bytes dat = game_file("mono.dat"), esi = game_file("mono.esi");
  ASSERT_EQ(dat.size(), 1536u);
  ASSERT_EQ(esi.size(), 109u + 768);
  int ink_rows = 0;
  for (int r = 0; r < 8; ++r) {
    size_t at = 528 + size_t(r % 2) * 8 + size_t(r / 2) * 2;
    uint8_t esi_row = esi[109 + 33 * 8 + r] ^ tv::ESI_SCRAMBLE_KEY[(33 * 8 + r) % 14];
    for (int x = 0; x < 8; ++x) {
      int v = (dat[at + x / 4] >> (6 - 2 * (x % 4))) & 3;
      EXPECT_EQ(v == 3, (esi_row & (0x80 >> x)) != 0) << "row " << r << " pixel " << x;
    }
    ink_rows += esi_row != 0;
  }
  EXPECT_GE(ink_rows, 6) << "an 'A' fills the capital height";
}

TEST(AssetFiles, SmallFontRecordsAreEightBySeven) {
  Bytes s = game_file("small.dat");
  ASSERT_EQ(s.size(), 1692u);
  for (int c = 0; c < 94; ++c) {
    const uint8_t* r = &s[size_t(c) * 18];
    EXPECT_EQ(r[0] | r[1] << 8, 16) << "code " << c + 32;
    EXPECT_EQ(r[2] | r[3] << 8, 7) << "code " << c + 32;
    bool ink = false;
    for (int i = 4; i < 18; ++i) ink = ink || r[i];
    EXPECT_EQ(ink, c != 0) << "code " << c + 32;
  }
}

// Where the game draws over a picture, the picture must leave room: the
// category names over colour-0 paper, the score over the dark plate, the
// name over a plain panel that differs from colours 2 and 0.
TEST(AssetFiles, BoardAndPodiumLeaveRoomForWhatIsDrawnOnThem) {
  for (const char* name : {"bd1.dat", "bd2.dat"}) {
    Bytes bd = game_file(name);
    ASSERT_EQ(bd.size(), 9200u);
    Block strip = raw_block(bd, 1304, 80, 32);
    for (int i = 0; i < 6; ++i)
      for (int y : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16})
        for (int x = 17 + 48 * i; x < 63 + 48 * i; ++x)
          ASSERT_EQ(strip.at(x, y), 0) << name << " category strip (" << x << ", " << y << ")";
    Block header = raw_block(bd, 152, 12, 32);
    for (int y = 8; y < 23; ++y)
      for (int x = 3; x < 46; ++x)
        ASSERT_EQ(header.at(x, y), 0) << name << " header (" << x << ", " << y << ")";
  }
  Bytes kg1 = game_file("kg1.dat");
  ASSERT_EQ(kg1.size(), 7392u);
  Block podium = raw_block(kg1, 0, 28, 72);
  for (int y = 2; y < 10; ++y)
    for (int x = 32; x < 80; ++x)
      ASSERT_EQ(podium.at(x, y), 0) << "score plate (" << x << ", " << y << ")";
  int panel = podium.at(30, 26);
  EXPECT_NE(panel, 0);
  EXPECT_NE(panel, 2);
  EXPECT_NE(panel ^ 2, 0) << "the inverted panel must still differ from the inverted name";
  for (int y = 24; y < 34; ++y)
    for (int x = 25; x < 87; ++x)
      ASSERT_EQ(podium.at(x, y), panel) << "name panel (" << x << ", " << y << ")";
}

TEST(AssetFiles, MonochromeLabelsAvoidColourTwoAndDifferFromTheColourOnes) {
  for (int round = 1; round <= 2; ++round) {
    Bytes mon = game_file("mon" + std::to_string(round) + ".dat");
    Bytes bd = game_file("bd" + std::to_string(round) + ".dat");
    ASSERT_EQ(mon.size(), 480u);
    for (int label = 0; label < 5; ++label) {
      Block m = raw_block(mon, size_t(label) * 96, 12, 8);
      int white = 0;
      for (int v : m.px) {
        EXPECT_NE(v, 2) << "mon" << round << " label " << label;
        white += v == 3;
      }
      EXPECT_GT(white, 20) << "mon" << round << " label " << label << " carries its amount";
    }
    // The round's labels differ from row to row and between the rounds.
    EXPECT_NE(Bytes(bd.begin() + 824, bd.begin() + 920),
              Bytes(bd.begin() + 920, bd.begin() + 1016));
  }
  EXPECT_NE(game_file("mon1.dat"), game_file("mon2.dat"));
}

TEST(AssetFiles, NumeralBlocksAreSevenDifferentFigures) {
  for (const char* name : {"num1.dat", "num2.dat"}) {
    Bytes n = game_file(name);
    ASSERT_EQ(n.size(), 6272u);
    for (int a = 0; a < 7; ++a) {
      Bytes block_a(n.begin() + 896 * a, n.begin() + 896 * (a + 1));
      EXPECT_NE(block_a, Bytes(896, 0)) << name << " block " << a;
      for (int b = a + 1; b < 7; ++b)
        EXPECT_NE(block_a, Bytes(n.begin() + 896 * b, n.begin() + 896 * (b + 1)))
            << name << " " << a << "/" << b;
    }
  }
  // Zero, one, two and the dollar sign are the same in both rounds.
  Bytes one = game_file("num1.dat"), two = game_file("num2.dat");
  for (int b : {0, 1, 2, 6})
    EXPECT_EQ(Bytes(one.begin() + 896 * b, one.begin() + 896 * (b + 1)),
              Bytes(two.begin() + 896 * b, two.begin() + 896 * (b + 1)))
        << "block " << b;
}

// ------------------------------------------------------------ figures

// Each frame record fills the bytes up to the next frame exactly, and lands
// inside the 56 x 48 figure area where draw_frame puts it.
TEST(AssetFiles, EveryFrameRecordFitsItsSlotAndTheFigureArea) {
  for (int p = 0; p < tv::PICTURES; ++p) {
    const tv::PictureInfo& pic = tv::pictures[p];
    Bytes f = game_file(pic.file);
    ASSERT_EQ(int(f.size()), pic.bytes) << pic.file;
    for (int i = 0; i < pic.frame_count; ++i) {
      const tv::Frame& fr = pic.frames[i];
      int end = i + 1 < pic.frame_count ? pic.frames[i + 1].offset : pic.bytes;
      ASSERT_LE(fr.offset + 4, end) << pic.file << " frame " << i;
      int bits = f[fr.offset] | f[fr.offset + 1] << 8, h = f[fr.offset + 2] | f[fr.offset + 3] << 8;
      int w = bits / 2;
      EXPECT_EQ(bits % 2, 0);
      EXPECT_GE(h, 1);
      EXPECT_EQ(4 + (bits + 7) / 8 * h, end - fr.offset) << pic.file << " frame " << i;
      EXPECT_LE(pic.x_shift + fr.dx + w, 56) << pic.file << " frame " << i;
      EXPECT_LE(fr.dy + h, 48) << pic.file << " frame " << i;
    }
  }
}

TEST(AssetFiles, AnimationsNameOnlyExistingFrames) {
  for (int p = 0; p < tv::PICTURES; ++p)
    for (int row : {0, 2}) {
      int steps = 0;
      for (int s = 0; s < 7; ++s) {
        int f = tv::animations[p][row][s];
        if (f == tv::ANIMATION_END) break;
        EXPECT_LT(f, tv::pictures[p].frame_count)
            << "picture " << p << " row " << row << " step " << s;
        ++steps;
      }
      EXPECT_GE(steps, 4) << "picture " << p << " row " << row;
    }
}

// Frame 0 drawn over the backdrop is the portrait of "kg1.dat": the figure
// does not jump when the character pictures replace the portraits.
TEST(AssetFiles, PortraitsAreFrameZeroOnTheBackdrop) {
  Bytes kg1 = game_file("kg1.dat");
  for (int p = 0; p < tv::PICTURES; ++p) {
    const tv::PictureInfo& pic = tv::pictures[p];
    Bytes f = game_file(pic.file);
    Block portrait = raw_block(kg1, 2016 + size_t(p) * 672, 14, 48);
    int bits = f[0] | f[1] << 8, h = f[2] | f[3] << 8, w = bits / 2, rb = (bits + 7) / 8;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 56; ++x) {
        int fx = x - pic.x_shift, expected = x % 2;  // backdrop: bytes of 11 hexadecimal
        if (fx >= 0 && fx < w && y < h)
          expected = (f[4 + size_t(y) * rb + fx / 4] >> (6 - 2 * (fx % 4))) & 3;
        ASSERT_EQ(portrait.at(x, y), expected) << pic.file << " (" << x << ", " << y << ")";
      }
  }
}

// ------------------------------------------------------------ the ".esi" fonts

class EsiFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s : {6, 7}) test_fonts::release_slot(s);
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
  }
  void TearDown() override {
    for (int s : {6, 7}) test_fonts::release_slot(s);
  }
  static void load(int slot, const char* name) {
    std::string path = std::string(TRIVORAM_GAME_DIR) + "/" + name;
    ASSERT_EQ(tv::load_font(slot, path.c_str()), 0) << name;
    ASSERT_EQ(tv::set_font_style(slot, 1, 4, 1, 1), 0);
  }
  // Bounding box of the ink on the screen.
  struct Box {
    int count = 0, left = 999, right = -1, top = 999, bottom = -1;
  };
  static Box ink() {
    Box b;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (tv::read_pixel(x, y)) {
          ++b.count;
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  static void clear() { std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES); }
};

// Slot 0's font covers the 8 x 8 cell from y - 7 to y, the block that the
// editors' cursor fills; every character of codes 33 to 126 has a glyph.
TEST_F(EsiFonts, SlotZeroFontDrawsInsideTheCursorCell) {
  load(6, "mono.esi");
  for (int c = 33; c < 127; ++c) {
    clear();
    EXPECT_EQ(tv::draw_char(6, c, 100, 50, 3), c - 32) << "code " << c;
    Box b = ink();
    ASSERT_GT(b.count, 0) << "code " << c;
    EXPECT_GE(b.top, 43) << "code " << c;
    EXPECT_LE(b.bottom, 50) << "code " << c;
    EXPECT_GE(b.left, 100) << "code " << c;
    EXPECT_LE(b.right, 107) << "code " << c;
  }
}

// Slot 1: scores drawn with draw_string at baseline 81 step 6 pixels a digit
// and stay in rows 75 to 80, which show_scores clears; the dollar sign at
// baseline 80 stays on the plate (rows 74 to 81); no other character inks its
// baseline row, so "PRESS ANY KEY...." at baseline 200 stays on the screen.
TEST_F(EsiFonts, SlotOneScoresStepSixAndStayOnThePlate) {
  load(7, "micprint.esi");
  struct Case {
    const char* score;
    int left;  // 81 - 6n
  } cases[] = {{"0", 75}, {"1000", 57}, {"-1000", 51}, {"-100000", 39}, {"9876543", 39}};
  for (const Case& c : cases) {
    clear();
    EXPECT_EQ(tv::draw_string(7, c.score, 3, c.left, 81), 0);
    Box b = ink();
    EXPECT_GE(b.left, c.left) << c.score;
    EXPECT_LE(b.right, 79) << c.score << ": the last digit ends before x = 80";
    EXPECT_GE(b.right, 77) << c.score << ": the last digit reaches the right of the plate";
    EXPECT_GE(b.top, 75) << c.score;
    EXPECT_LE(b.bottom, 80) << c.score;
  }
  clear();
  tv::draw_char(7, '$', 32, 80, 3);
  Box d = ink();
  EXPECT_GE(d.top, 74);
  EXPECT_LE(d.bottom, 81);
  EXPECT_LE(d.right, 37) << "the dollar sign keeps clear of the score";
  for (int c = 33; c < 127; ++c) {
    if (c == '$') continue;
    clear();
    tv::draw_char(7, c, 10, 100, 3);
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(tv::read_pixel(x, 100), 0) << "code " << c << " inks its baseline";
  }
}

// ------------------------------------------------------------ rebuilding

TEST(AssetBuilder, RebuildingGivesTheSameBytes) {
  char pattern[] = "/tmp/trivoram-assets-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::string cmd = std::string("'") + TRIVORAM_BINARY_DIR + "/trivoram-assets' --assets '" +
                    TRIVORAM_SOURCE_DIR + "/assets' --out '" + dir + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const Layout& l : layouts())
    EXPECT_EQ(read_file(dir + "/" + l.name), game_file(l.name)) << l.name;
  for (const char* name : {"mono.esi", "micprint.esi"})
    EXPECT_EQ(read_file(dir + "/" + name), game_file(name)) << name;
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
