/*
 * Turns the text sources of the assets into canvases, and canvases into the byte forms the game
 * reads. Font sources are parsed line by line into glyph grids keyed by character code, with
 * optional per-output variants, and FontShelf loads each font file once by name. A drawing program
 * is run by Program::run, which executes one command per line against a target canvas and recurses
 * for macros, includes and poses. All of these share one keys table, one sprite table and one
 * Picture. Any malformed input ends the process through fail, with the file and line it came from.
 * The encoders pack 2-bit colours four pixels to a byte, leftmost pixel in the high bits.
 */
#include "art.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace assets {

// Every parse and layout error goes through here, so no caller continues after a failure.
void fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "asset builder: %s: %s\n", where.c_str(), message.c_str());
  std::exit(1);
}

// Copies pixel by pixel with at(), which does no bounds check, so the rectangle must lie within
// this canvas. The result has the default origin and clip.
Canvas Canvas::crop(int x, int y, int width, int height) const {
  Canvas out(width, height);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) out.px[size_t(j) * width + i] = at(x + i, y + j);
  return out;
}

// Writes through set(), so the destination's origin and clip apply and off-canvas pixels are
// dropped. With flip_x, output column i takes source column w - 1 - i, which mirrors the sprite.
void Canvas::blit(const Canvas& src, int x, int y, bool flip_x) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i) {
      uint8_t c = src.at(flip_x ? src.w - 1 - i : i, j);
      if (c != CLEAR) set(x + i, y + j, c);
    }
}

// ------------------------------------------------------------ reading sources

namespace {

// A source line together with its 1-based line number, which error messages use.
struct Line {
  std::string text;
  int number;
};

// Numbering counts every line, blank or comment, so messages point at the real line of the file.
std::vector<Line> read_lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, "cannot open");
  std::vector<Line> lines;
  std::string s;
  int n = 0;
  while (std::getline(in, s)) {
    ++n;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    lines.push_back({s, n});
  }
  return lines;
}

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line); }

// A line whose first non-blank character is '#' is a comment; an empty line or one of only spaces
// and tabs is blank.
bool is_comment_or_blank(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos || s[i] == '#';
}

// Splits a command line into words; "quoted text" is one word (quotes removed,
// \" and \\ escapes understood).
std::vector<std::string> words(const std::string& s, const std::string& at) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (s[i] == '"') {
      ++i;
      while (i < s.size() && s[i] != '"') {
        // A backslash followed by another character adds that character instead, so \" stays
        // inside the word.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        w += s[i++];
      }
      // Reaching the end of the line without a closing quote fails the build.
      if (i >= s.size()) fail(at, "unterminated quoted text");
      ++i;
      // The leading quote character marks the word as quoted. 'text' checks for this mark and
      // strips it, and number() rejects a word that carries it.
      out.push_back("\"" + w);  // marks a quoted word
      continue;
    }
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') w += s[i++];
    out.push_back(w);
  }
  return out;
}

int number(const std::string& w, const std::string& at) {
  char* end = nullptr;
  long v = std::strtol(w.c_str(), &end, 10);
  // strtol must consume the whole word, so '12x' fails. An empty word is rejected explicitly.
  if (w.empty() || *end != 0) fail(at, "expected a number, got '" + w + "'");
  return int(v);
}

// The characters of a grid and the colours they stand for.
struct Keys {
  // By default '.' and '0' are colour 0, '1' to '3' are their own colours and '_' is transparent.
  // Fonts add '#' as colour 3, and 'keys' lines add or override entries for the rest of the run.
  std::map<char, uint8_t> map{{'.', 0}, {'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'_', CLEAR}};
  void set(const std::vector<std::string>& w, size_t from, const std::string& at) {
    // Words from index 'from' on must form pairs of a one-character key and a colour, either 0..3
    // or 'clear'. For example, 'keys r 2 _ clear' maps r to 2 and _ to CLEAR.
    if ((w.size() - from) % 2 != 0) fail(at, "keys: pairs of character and colour expected");
    for (size_t i = from; i < w.size(); i += 2) {
      if (w[i].size() != 1) fail(at, "keys: a key is one character");
      uint8_t c = w[i + 1] == "clear" ? CLEAR : uint8_t(number(w[i + 1], at));
      if (c != CLEAR && c > 3) fail(at, "keys: colours are 0 to 3 or 'clear'");
      map[w[i][0]] = c;
    }
  }
};

// Reads h grid rows of exactly w characters from lines[*i + 1 ...].
Canvas read_grid(const std::vector<Line>& lines, size_t* i, int w, int h, const Keys& keys,
                 const std::string& path) {
  Canvas c(w, h);
  for (int r = 0; r < h; ++r) {
    // *i is advanced before each row is read. On return it points at the last grid row, so the
    // caller's loop resumes after the grid.
    ++*i;
    // Past the end of the file, the error names the file's last line.
    if (*i >= lines.size()) fail(where(path, lines.back().number), "grid ends early");
    const Line& l = lines[*i];
    // Rows must match the width exactly once trailing blanks are stripped. Each character is
    // looked up in keys, and an unmapped character fails.
    if (int(l.text.size()) != w)
      fail(where(path, l.number), "grid row has " + std::to_string(l.text.size()) +
                                      " characters, expected " + std::to_string(w));
    for (int x = 0; x < w; ++x) {
      auto k = keys.map.find(l.text[x]);
      if (k == keys.map.end())
        fail(where(path, l.number), std::string("unknown grid character '") + l.text[x] + "'");
      c.px[size_t(r) * w + x] = k->second;
    }
  }
  return c;
}

// Directory part of a path, used to resolve includes; a path with no '/' resolves relative to '.'.
std::string dir_of(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? "." : path.substr(0, s);
}

}  // namespace

// ------------------------------------------------------------ fonts

const Canvas* Font::glyph(int code, const std::string& output) const {
  // With an output named, a variant for that output wins. Otherwise, and when no variant matches,
  // the plain glyph is returned. Each (code, variant) pair occurs at most once, because the loader
  // rejects duplicates.
  auto it = glyphs.find(code);
  if (it == glyphs.end()) return nullptr;
  const Canvas* plain = nullptr;
  for (const Glyph& g : it->second) {
    if (!output.empty() && g.variant == output) return &g.grid;
    if (g.variant.empty()) plain = &g.grid;
  }
  return plain;
}

// Fixed widths from 'fixed' and 'space' lines take precedence over the ink, and they also apply to
// codes with no glyph. Paper (0) and CLEAR do not count as ink, so a glyph inked only in columns 1
// to 4 has width 5.
int Font::width(int code, const std::string& output) const {
  auto f = fixed_widths.find(code);
  if (f != fixed_widths.end()) return f->second;
  const Canvas* g = glyph(code, output);
  if (!g) return 0;
  int right = 0;
  for (int y = 0; y < g->h; ++y)
    for (int x = 0; x < g->w; ++x)
      if (g->at(x, y) != 0 && g->at(x, y) != CLEAR) right = std::max(right, x + 1);
  return right;
}

// Settings lines come first. Each glyph line is followed by cell_h grid rows, which read_grid
// consumes while advancing i past them.
Font load_font_source(const std::string& path) {
  std::vector<Line> lines = read_lines(path);
  Font f;
  f.file = path;
  Keys keys;
  // In fonts '#' draws colour 3 unless a keys line remaps it.
  keys.map['#'] = 3;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_comment_or_blank(lines[i].text)) continue;
    std::string at = where(path, lines[i].number);
    // "char X" takes X literally, quotes included.
    const std::string& t = lines[i].text;
    std::vector<std::string> w;
    // The size check ensures a character follows "char ". For example, 'char " esi' becomes the
    // words char, ", esi, where words() alone would have failed on an unterminated quoted text.
    if (t.rfind("char ", 0) == 0 && t.size() >= 6) {
      w = {"char", t.substr(5, 1)};
      std::string rest = t.size() > 6 ? t.substr(6) : "";
      for (const std::string& v : words(rest, at)) w.push_back(v);
    } else {
      w = words(t, at);
    }
    const std::string& cmd = w[0];
    if (cmd == "font" && w.size() == 2) {
      f.name = w[1];
    } else if (cmd == "cell" && w.size() == 3) {
      f.cell_w = number(w[1], at);
      f.cell_h = number(w[2], at);
    } else if (cmd == "keys") {
      keys.set(w, 1, at);
    } else if (cmd == "fixed" && w.size() == 3) {
      int width = number(w[1], at);
      // Every character of the third word gets the width; for example, 'fixed 5 0123456789' makes
      // each digit advance 5.
      for (char ch : w[2]) f.fixed_widths[uint8_t(ch)] = width;
    } else if (cmd == "space" && w.size() == 2) {
      f.fixed_widths[' '] = number(w[1], at);
    } else if ((cmd == "char" || cmd == "code") && (w.size() == 2 || w.size() == 3)) {
      // Glyph grids take their size from the cell, so 'cell' must come before any glyph.
      if (f.cell_w <= 0 || f.cell_h <= 0) fail(at, "'cell W H' must come before the glyphs");
      int code;
      if (cmd == "char") {
        if (w[1].size() != 1) fail(at, "char takes one character (use 'code N' for others)");
        // Codes are taken as unsigned bytes, so characters above 127 map to 128..255 rather than
        // to negative codes.
        code = uint8_t(w[1][0]);
      } else {
        code = number(w[1], at);
      }
      Glyph g;
      g.variant = w.size() == 3 ? w[2] : "";
      if (!g.variant.empty() && g.variant != "dat" && g.variant != "esi")
        fail(at, "a glyph variant is 'dat' or 'esi'");
      g.grid = read_grid(lines, &i, f.cell_w, f.cell_h, keys, path);
      // A plain glyph and 'dat' or 'esi' variants of the same code may coexist. A second glyph
      // with the same variant fails.
      for (const Glyph& old : f.glyphs[code])
        if (old.variant == g.variant) fail(at, "glyph " + std::to_string(code) + " given twice");
      f.glyphs[code].push_back(std::move(g));
    } else {
      fail(at, "unknown font line '" + lines[i].text + "'");
    }
  }
  // A font must name itself; cell, keys and glyphs are not required by the parser.
  if (f.name.empty()) fail(path, "no 'font NAME' line");
  return f;
}

// Each font is loaded from DIR/NAME.font on first request and cached by name. The Font lives on
// the heap, so references returned earlier stay valid as more fonts are added.
const Font& FontShelf::get(const std::string& name) {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return *it->second;
  auto f = std::make_unique<Font>(load_font_source(dir_ + "/" + name + ".font"));
  const Font& ref = *f;
  fonts_[name] = std::move(f);
  return ref;
}

// ------------------------------------------------------------ drawing programs

namespace {

// Drawing goes through Canvas::set, so origin and clip apply and off-canvas pixels are dropped. A
// zero or negative size draws nothing.
void fill_rect(Canvas& c, int x, int y, int w, int h, uint8_t col) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.set(i, j, col);
}

// Integer line drawing with a combined error term: both endpoints are drawn, and each step moves
// x, y or both. From (0,0) to (4,2) it sets (0,0), (1,1), (2,1), (3,2) and (4,2).
void draw_line(Canvas& c, int x1, int y1, int x2, int y2, uint8_t col) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  for (;;) {
    c.set(x1, y1, col);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

// Inside test of an ellipse centred on a pixel (cx, cy) with radii rx, ry,
// measured from pixel centres; radius 0 gives a line or a point.
bool in_ellipse(int x, int y, int cx, int cy, int rx, int ry) {
  // Dividing by radius + 0.5 lets the edge pixel at distance r pass: with rx 2, x - cx = 2 gives
  // 0.8, and 0.64 is at most 1. A zero radius gives 0 on the centre line and 2 elsewhere, and 2
  // always fails.
  double fx = rx ? double(x - cx) / (rx + 0.5) : (x == cx ? 0.0 : 2.0);
  double fy = ry ? double(y - cy) / (ry + 0.5) : (y == cy ? 0.0 : 2.0);
  return fx * fx + fy * fy <= 1.0;
}

void fill_ellipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t col) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x)
      if (in_ellipse(x, y, cx, cy, rx, ry)) c.set(x, y, col);
}

// Keeps only inside pixels that have at least one of their four side neighbours outside, which
// gives a one-pixel outline with no gaps along rows and columns.
void ring_ellipse(Canvas& c, int cx, int cy, int rx, int ry, uint8_t col) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      if (!in_ellipse(x, y, cx, cy, rx, ry)) continue;
      bool edge = !in_ellipse(x - 1, y, cx, cy, rx, ry) || !in_ellipse(x + 1, y, cx, cy, rx, ry) ||
                  !in_ellipse(x, y - 1, cx, cy, rx, ry) || !in_ellipse(x, y + 1, cx, cy, rx, ry);
      if (edge) c.set(x, y, col);
    }
}

// Options of a 'text' command. The shadow is offset by sdx, sdy, and each band colours mask rows
// from to to - 1.
struct TextStyle {
  int scale = 1, gap = 1;
  bool has_shadow = false;
  uint8_t shadow = 0;
  int sdx = 1, sdy = 1;
  bool has_outline = false;
  uint8_t outline = 0;
  int outline_width = 1;
  struct Band {
    uint8_t colour;
    int from, to;
  };
  std::vector<Band> bands;
  int align = 0;  // 0 left, 1 centre, 2 right
};

// Lays the text out as a mask (1 = ink) of its glyphs at the scale.
Canvas text_mask(const Font& f, const std::string& text, const TextStyle& st,
                 const std::string& at) {
  // The width sums advance widths with a gap between characters but none after the last. 'AB' with
  // widths 5 and 4, gap 1 and scale 2 gives (5 + 1 + 4) * 2 = 20 pixels. A space needs no glyph;
  // any other missing character fails.
  int width = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    int code = uint8_t(text[k]);
    if (code != ' ' && !f.glyph(code)) fail(at, "font " + f.name + " has no '" + text[k] + "'");
    width += f.width(code) + (k + 1 < text.size() ? st.gap : 0);
  }
  // The mask is at least one pixel wide, so an empty or zero-width text still gives a valid
  // canvas. Its height is the cell height times the scale.
  Canvas m(std::max(1, width * st.scale), f.cell_h * st.scale);
  int x = 0;
  for (char ch : text) {
    int code = uint8_t(ch);
    if (const Canvas* g = f.glyph(code))
      for (int y = 0; y < g->h; ++y)
        for (int i = 0; i < g->w; ++i)
          if (g->at(i, y) != 0 && g->at(i, y) != CLEAR)
            fill_rect(m, (x + i) * st.scale, y * st.scale, st.scale, st.scale, 1);
    x += f.width(code) + st.gap;
  }
  return m;
}

// Draws in three passes, shadow, then outline, then letters. Later passes overwrite earlier ones,
// so the letters always end on top.
void draw_text(Canvas& c, const Font& f, int x, int y, uint8_t col, const std::string& text,
               const TextStyle& st, const std::string& at) {
  Canvas m = text_mask(f, text, st, at);
  // x is taken as the left edge, the centre (align 1) or the right edge (align 2) of the scaled
  // text.
  if (st.align == 1) x -= m.w / 2;
  if (st.align == 2) x -= m.w;
  auto stamp = [&](int ox, int oy, uint8_t colour) {
    for (int j = 0; j < m.h; ++j)
      for (int i = 0; i < m.w; ++i)
        if (m.at(i, j)) c.set(x + ox + i, y + oy + j, colour);
  };
  if (st.has_shadow) {
    // The shadow is the (outlined) shape pushed back step by step to
    // (dx, dy), so that it reads as a solid block behind the letters.
    int o = st.has_outline ? st.outline_width : 0;
    // The shape is stamped at fractions t / steps of the offset, truncated; sdx 3, sdy 1 stamps at
    // (1, 0), (2, 0) and (3, 1). With an outline, each copy is widened by the outline width.
    int steps = std::max(std::abs(st.sdx), std::abs(st.sdy));
    for (int t = 1; t <= steps; ++t)
      for (int oy = -o; oy <= o; ++oy)
        for (int ox = -o; ox <= o; ++ox)
          stamp(st.sdx * t / steps + ox, st.sdy * t / steps + oy, st.shadow);
  }
  if (st.has_outline) {
    int o = st.outline_width;
    // Stamps the mask at every offset within a square of radius o except the centre, so width 1
    // adds the eight neighbours.
    for (int oy = -o; oy <= o; ++oy)
      for (int ox = -o; ox <= o; ++ox)
        if (ox || oy) stamp(ox, oy, st.outline);
  }
  // Bands count mask rows, that is, rows after scaling. Where bands overlap, the later one in the
  // list wins, and rows outside every band take col.
  for (int j = 0; j < m.h; ++j) {
    uint8_t colour = col;
    for (const auto& b : st.bands)
      if (j >= b.from && j < b.to) colour = b.colour;
    for (int i = 0; i < m.w; ++i)
      if (m.at(i, j)) c.set(x + i, y + j, colour);
  }
}

// State of one program run. Keys, sprites and macros persist across included files, macro calls
// and poses, and everything the run produces goes into pic.
struct Program {
  std::string path;
  FontShelf* fonts;
  Picture* pic;
  Keys keys;
  std::map<std::string, Canvas> sprites;
  std::map<std::string, std::vector<Line>> macros;
  // The file each macro was defined in. A call runs under it, so error locations and relative
  // includes follow the defining file.
  std::map<std::string, std::string> macro_files;

  void run(const std::vector<Line>& lines, const std::string& file, Canvas* target, int depth);
};

// Colours in commands are 0..3 only; CLEAR is reachable only through grid keys.
uint8_t colour(const std::string& w, const std::string& at) {
  int c = number(w, at);
  if (c < 0 || c > 3) fail(at, "colours are 0 to 3");
  return uint8_t(c);
}

void Program::run(const std::vector<Line>& lines, const std::string& file, Canvas* target,
                  int depth) {
  // Depth counts nested calls, includes and poses, so a macro that calls itself stops here at
  // depth 21 instead of recursing without end.
  if (depth > 20) fail(file, "macros or includes nested too deeply");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_comment_or_blank(lines[i].text)) continue;
    std::string at = where(file, lines[i].number);
    std::vector<std::string> w = words(lines[i].text, at);
    const std::string& cmd = w[0];
    // need(n) counts the command word too, so need(6) means five arguments.
    auto need = [&](size_t n) {
      if (w.size() != n) fail(at, "'" + cmd + "' takes " + std::to_string(n - 1) + " arguments");
    };
    auto num = [&](size_t k) { return number(w[k], at); };
    auto col = [&](size_t k) { return colour(w[k], at); };
    auto need_canvas = [&]() {
      // A width of 0 means no 'canvas' command has run on this target yet.
      if (target->w == 0) fail(at, "'canvas W H' must come first");
    };

    // Block commands: collect their lines up to the matching "end".
    auto block = [&]() {
      // Nested 'macro' and 'pose' lines raise the nesting level, so their own 'end' does not close
      // this block. On return, i sits on the closing 'end', which the outer loop then steps past.
      // The body lines are returned unparsed.
      std::vector<Line> body;
      int nest = 0;
      for (++i; i < lines.size(); ++i) {
        std::vector<std::string> bw;
        if (!is_comment_or_blank(lines[i].text)) bw = words(lines[i].text, at);
        if (!bw.empty() && (bw[0] == "macro" || bw[0] == "pose")) ++nest;
        if (!bw.empty() && bw[0] == "end") {
          if (nest == 0) return body;
          --nest;
        }
        body.push_back(lines[i]);
      }
      fail(at, "'" + cmd + "' without 'end'");
    };

    if (cmd == "canvas") {
      // A new canvas replaces the target entirely, which also resets origin and clip to their
      // defaults. The fill colour defaults to 0.
      if (w.size() != 3 && w.size() != 4) fail(at, "canvas W H [colour]");
      *target = Canvas(num(1), num(2), w.size() == 4 ? col(3) : 0);
    } else if (cmd == "palette") {
      need(2);
      if (w[1] == "stage")
        pic->palette = 0;
      else if (w[1] == "board")
        pic->palette = 1;
      else
        fail(at, "palette is 'stage' or 'board'");
    } else if (cmd == "keys") {
      keys.set(w, 1, at);
    } else if (cmd == "define") {
      need(4);
      // Sprites are read with the keys in force at this point, so a later 'keys' line does not
      // change them. Redefining a name replaces the sprite.
      sprites[w[1]] = read_grid(lines, &i, num(2), num(3), keys, file);
    } else if (cmd == "grid") {
      need(5);
      need_canvas();
      Canvas g = read_grid(lines, &i, num(3), num(4), keys, file);
      // Unlike 'define', the grid is drawn at once and not kept; its CLEAR cells leave the canvas
      // unchanged.
      target->blit(g, num(1), num(2));
    } else if (cmd == "put") {
      if (w.size() != 4 && !(w.size() == 5 && w[4] == "flip")) fail(at, "put NAME X Y [flip]");
      need_canvas();
      auto s = sprites.find(w[1]);
      if (s == sprites.end()) fail(at, "no sprite named '" + w[1] + "'");
      // A word count of 5 can only mean the trailing 'flip' checked above.
      target->blit(s->second, num(2), num(3), w.size() == 5);
    } else if (cmd == "fill") {
      need(6);
      need_canvas();
      fill_rect(*target, num(1), num(2), num(3), num(4), col(5));
    } else if (cmd == "box") {
      need(6);
      need_canvas();
      int x = num(1), y = num(2), bw = num(3), bh = num(4);
      uint8_t c = col(5);
      // Draws four one-pixel edges; with a width or height of 1 the edges overlap.
      fill_rect(*target, x, y, bw, 1, c);
      fill_rect(*target, x, y + bh - 1, bw, 1, c);
      fill_rect(*target, x, y, 1, bh, c);
      fill_rect(*target, x + bw - 1, y, 1, bh, c);
    } else if (cmd == "line") {
      need(6);
      need_canvas();
      draw_line(*target, num(1), num(2), num(3), num(4), col(5));
    } else if (cmd == "pixel") {
      need(4);
      need_canvas();
      target->set(num(1), num(2), col(3));
    } else if (cmd == "disc") {
      need(5);
      need_canvas();
      fill_ellipse(*target, num(1), num(2), num(3), num(3), col(4));
    } else if (cmd == "ellipse") {
      need(6);
      need_canvas();
      fill_ellipse(*target, num(1), num(2), num(3), num(4), col(5));
    } else if (cmd == "ring") {
      need(6);
      need_canvas();
      ring_ellipse(*target, num(1), num(2), num(3), num(4), col(5));
    } else if (cmd == "dots") {
      // dots X Y W H C STEPX STEPY [SHIFT]: a pixel every STEPX columns and
      // STEPY rows; each row of dots moves SHIFT columns to the right.
      if (w.size() != 8 && w.size() != 9) fail(at, "dots X Y W H C STEPX STEPY [SHIFT]");
      need_canvas();
      int x0 = num(1), y0 = num(2), dw = num(3), dh = num(4), sx = num(6), sy = num(7);
      int shift = w.size() == 9 ? num(8) : 0;
      if (sx <= 0 || sy <= 0) fail(at, "dots: steps must be positive");
      uint8_t c = col(5);
      // The start column is reduced into 0..sx-1 even for a negative shift. With sx 4, shift -1
      // and row 1, ((-1 % 4) + 4) % 4 = 3, so that row starts at column 3.
      for (int y = 0, row = 0; y < dh; y += sy, ++row)
        for (int x = ((row * shift) % sx + sx) % sx; x < dw; x += sx)
          target->set(x0 + x, y0 + y, c);
    } else if (cmd == "replace") {
      need(7);
      need_canvas();
      uint8_t from = col(5), to = col(6);
      for (int y = num(2); y < num(2) + num(4); ++y)
        for (int x = num(1); x < num(1) + num(3); ++x) {
          int cx = x + target->ox, cy = y + target->oy;
          // The read uses the origin-shifted position because at() ignores the origin while set()
          // applies it, so both address the same pixel. The clip still limits which pixels change.
          if (target->inside(cx, cy) && target->at(cx, cy) == from) target->set(x, y, to);
        }
    } else if (cmd == "text") {
      // text FONT X Y COLOUR "TEXT" [scale S] [gap G] [shadow C DX DY]
      //      [outline C [N]] [band C FROM TO] [center|right]
      if (w.size() < 6 || w[5].empty() || w[5][0] != '"')
        fail(at, "text FONT X Y COLOUR \"TEXT\" ...");
      need_canvas();
      TextStyle st;
      // Options are consumed left to right, each advancing k by its own length. An option may
      // repeat: later values overwrite scale, gap, shadow and outline, while bands accumulate.
      for (size_t k = 6; k < w.size();) {
        auto arg = [&](size_t n) {
          // arg(n) requires n values after the option word at k.
          if (k + n >= w.size())
            fail(at, "text: '" + w[k] + "' needs " + std::to_string(n) + " values");
        };
        if (w[k] == "scale")
          arg(1), st.scale = num(k + 1), k += 2;
        else if (w[k] == "gap")
          arg(1), st.gap = num(k + 1), k += 2;
        else if (w[k] == "shadow") {
          arg(3);
          st.has_shadow = true, st.shadow = col(k + 1), st.sdx = num(k + 2), st.sdy = num(k + 3);
          k += 4;
        } else if (w[k] == "outline") {
          arg(1);
          st.has_outline = true, st.outline = col(k + 1);
          k += 2;
          // The outline width is optional. A following word that starts with a digit is taken as
          // the width; anything else is parsed as the next option.
          if (k < w.size() && std::isdigit(uint8_t(w[k][0]))) st.outline_width = num(k), ++k;
        } else if (w[k] == "band") {
          arg(3);
          st.bands.push_back({col(k + 1), num(k + 2), num(k + 3)});
          k += 4;
        } else if (w[k] == "center")
          st.align = 1, ++k;
        else if (w[k] == "right")
          st.align = 2, ++k;
        else
          fail(at, "text: unknown option '" + w[k] + "'");
      }
      if (st.scale < 1) fail(at, "text: scale must be at least 1");
      // The font is loaded on first use through the shelf, and substr(1) drops the quote mark left
      // by words().
      draw_text(*target, fonts->get(w[1]), num(2), num(3), col(4), w[5].substr(1), st, at);
    } else if (cmd == "origin") {
      // origin X Y: later coordinates count from (X, Y) of the canvas.
      need(3);
      // Needs no canvas and is not checked against one. It stays in effect until the next 'origin'
      // or 'canvas'.
      target->ox = num(1), target->oy = num(2);
    } else if (cmd == "clip") {
      // clip X Y W H (canvas coordinates) or clip none: limits the drawing.
      need_canvas();
      // Clip coordinates are canvas coordinates, not shifted by the origin; 'none' restores the
      // defaults.
      if (w.size() == 2 && w[1] == "none") {
        target->clip_x0 = target->clip_y0 = 0, target->clip_x1 = target->clip_y1 = 1 << 30;
      } else {
        need(5);
        target->clip_x0 = num(1), target->clip_y0 = num(2);
        target->clip_x1 = num(1) + num(3), target->clip_y1 = num(2) + num(4);
      }
    } else if (cmd == "macro") {
      need(2);
      // The macro's lines are stored, not run; defining a name again replaces it.
      macros[w[1]] = block();
      macro_files[w[1]] = file;
    } else if (cmd == "call") {
      need(2);
      auto m = macros.find(w[1]);
      if (m == macros.end()) fail(at, "no macro named '" + w[1] + "'");
      // The call draws on the same target and shares keys and sprites, so any changes it makes to
      // them remain after it returns.
      run(m->second, macro_files[w[1]], target, depth + 1);
    } else if (cmd == "pose") {
      // pose NAME [from POSE]: draws on a copy of the canvas as it is now (or
      // of an earlier pose) and keeps the result under NAME.
      if (w.size() != 2 && !(w.size() == 4 && w[2] == "from")) fail(at, "pose NAME [from POSE]");
      need_canvas();
      Canvas copy = *target;
      if (w.size() == 4) {
        auto p = pic->poses.find(w[3]);
        if (p == pic->poses.end()) fail(at, "no pose named '" + w[3] + "' before this one");
        copy = p->second;
      }
      // The duplicate check runs before the body is read, so a repeated name fails at its own
      // line.
      if (pic->poses.count(w[1])) fail(at, "pose '" + w[1] + "' given twice");
      // The copy starts with no origin shift and no clip, whatever the enclosing program had set,
      // and the body's drawing never touches the enclosing canvas.
      copy.ox = copy.oy = 0;
      copy.clip_x0 = copy.clip_y0 = 0, copy.clip_x1 = copy.clip_y1 = 1 << 30;
      std::vector<Line> body = block();
      run(body, file, &copy, depth + 1);
      pic->poses[w[1]] = copy;
      // A base is recorded only with 'from'; the figure checks compare a frame's pose against it.
      if (w.size() == 4) pic->pose_bases[w[1]] = w[3];
    } else if (cmd == "frame") {
      // frame N POSE W H: frame N is the W x H part of POSE at the frame's
      // place in the figure area.
      need(5);
      int f = num(1);
      // The size stored here is used later to cut the frame out of its pose. The pose must already
      // exist, and each frame number may be given only once.
      pic->frame_sizes[f] = {num(3), num(4)};
      if (!pic->poses.count(w[2])) fail(at, "no pose named '" + w[2] + "' before this line");
      if (pic->frames.count(f)) fail(at, "frame " + w[1] + " given twice");
      pic->frames[f] = w[2];
    } else if (cmd == "include") {
      need(2);
      // Included paths are relative to the including file's directory, and the included file draws
      // on the same target.
      std::string inc = dir_of(file) + "/" + w[1];
      run(read_lines(inc), inc, target, depth + 1);
    } else {
      fail(at, "unknown command '" + cmd + "'");
    }
  }
}

}  // namespace

Picture run_program(const std::string& path, FontShelf& fonts) {
  Picture pic;
  pic.file = path;
  // Keys start from their defaults for every program, while fonts come from the shared shelf.
  Program p{path, &fonts, &pic, {}, {}, {}, {}};
  p.run(read_lines(path), path, &pic.canvas, 0);
  // A program must create the main canvas; poses alone do not count.
  if (pic.canvas.w == 0) fail(path, "the program draws no canvas");
  return pic;
}

// ------------------------------------------------------------ byte forms

std::vector<uint8_t> encode_raw_block(const Canvas& c) {
  // Each row packs four pixels to a byte, and even rows are stored first, then odd rows. For an 8
  // x 8 canvas, rows are 2 bytes: rows 0, 2, 4, 6 fill bytes 0 to 7 and rows 1, 3, 5, 7 fill bytes
  // 8 to 15. Only the low two bits of each pixel are kept, so CLEAR packs as colour 3.
  if (c.w % 4 != 0 || c.h % 2 != 0) fail("raw block", "width must be a multiple of 4, height even");
  int wb = c.w / 4;
  std::vector<uint8_t> out(size_t(wb) * c.h, 0);
  for (int bank = 0; bank < 2; ++bank)
    for (int i = 0; i < c.h / 2; ++i) {
      int y = 2 * i + bank;
      uint8_t* row = &out[size_t(bank * (c.h / 2) + i) * wb];
      for (int x = 0; x < c.w; ++x) row[x / 4] |= uint8_t((c.at(x, y) & 3) << (6 - 2 * (x % 4)));
    }
  return out;
}

Canvas decode_raw_block(const uint8_t* bytes, int width_bytes, int rows) {
  Canvas c(width_bytes * 4, rows);
  for (int bank = 0; bank < 2; ++bank)
    for (int i = 0; i < rows / 2; ++i) {
      // Reads width_bytes * rows bytes, which the caller must supply; bank 1 starts rows / 2 rows
      // into the data.
      const uint8_t* row = bytes + size_t(bank * (rows / 2) + i) * width_bytes;
      for (int x = 0; x < c.w; ++x) c.set(x, 2 * i + bank, (row[x / 4] >> (6 - 2 * (x % 4))) & 3);
    }
  return c;
}

// A 4-byte header plus rows rounded up to whole bytes. 8 pixels are 16 bits, 2 bytes a row, so an
// 8 x 7 record is 4 + 14 = 18 bytes.
int image_record_size(int width_px, int height) { return 4 + (width_px * 2 + 7) / 8 * height; }

std::vector<uint8_t> encode_image_record(const Canvas& c) {
  int bits = c.w * 2, row_bytes = (bits + 7) / 8;
  std::vector<uint8_t> out(4 + size_t(row_bytes) * c.h, 0);
  // Width in bits and height are each stored low byte first.
  out[0] = uint8_t(bits & 0xFF), out[1] = uint8_t(bits >> 8);
  out[2] = uint8_t(c.h & 0xFF), out[3] = uint8_t(c.h >> 8);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      out[4 + size_t(y) * row_bytes + x / 4] |= uint8_t((c.at(x, y) & 3) << (6 - 2 * (x % 4)));
  return out;
}

bool decode_image_record(const uint8_t* bytes, size_t size_left, Canvas* out) {
  if (size_left < 4) return false;
  int bits = bytes[0] | bytes[1] << 8, h = bytes[2] | bytes[3] << 8;
  // Rejects a zero size and an odd bit count, which would not make whole 2-bit pixels, before
  // checking that the rows fit within size_left.
  if (bits == 0 || h == 0 || bits % 2 != 0) return false;
  int row_bytes = (bits + 7) / 8;
  if (4 + size_t(row_bytes) * h > size_left) return false;
  *out = Canvas(bits / 2, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < bits / 2; ++x)
      out->set(x, y, (bytes[4 + size_t(y) * row_bytes + x / 4] >> (6 - 2 * (x % 4))) & 3);
  return true;
}

}  // namespace assets
