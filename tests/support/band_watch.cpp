/*
 * Records the system tick at which each registered line of text first shows on the screen. add
 * composes the text alone in the cleared work buffer and keeps its band of rows. start puts watch
 * in as the tick hook, in front of whatever hook was there. On each tick, watch compares the
 * screen's band with every line not yet seen. clear puts the earlier hook back, but only while
 * watch is still the one installed.
 */
#include "support/band_watch.h"

#include <vector>

#include "graphics/graphics.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "screens/compose.h"
#include "screens/resources.h"

namespace test_watch {

namespace {

struct Line {
  int y;
  std::vector<uint8_t> rows;
  int64_t seen;
};
std::vector<Line> lines;
void (*game_tick)() = nullptr;

// Collects ten rows, y - 8 through y + 1, at 80 bytes each (800 bytes), so a line's band and the
// screen's band compare as one vector.
std::vector<uint8_t> rows_of(const uint8_t* memory, int y) {
  std::vector<uint8_t> out;
  for (int row = y - 8; row < y + 2; ++row) {
    const uint8_t* p = memory + tv::screen_row_offset(row);
    out.insert(out.end(), p, p + 80);
  }
  return out;
}

void watch() {
  // The chained game hook runs first, so game timing goes on while watching; seen is set only
  // while still negative, which keeps the first tick.
  if (game_tick) game_tick();
  for (Line& line : lines)
    if (line.seen < 0 && rows_of(platform::screen_memory(), line.y) == line.rows)
      line.seen = platform::system_ticks();
}

}  // namespace

void clear() {
  lines.clear();
  if (platform::core::tick_hook().load() == watch) platform::set_tick_hook(game_tick);
  game_tick = nullptr;
}

int add(int font, const char* text, int colour, int x, int y) {
  tv::clear_work_buffer();
  tv::buffer_text(font, text, colour, x, y);
  lines.push_back({y, rows_of(tv::work_buffer, y), -1});
  return static_cast<int>(lines.size()) - 1;
}

void start() {
  void (*current)() = platform::core::tick_hook().load();
  // Returning here stops game_tick from being set to watch itself, which would make watch call
  // itself without end.
  if (current == watch) return;
  game_tick = current;
  platform::set_tick_hook(watch);
}

int64_t first_seen(int line) { return lines[line].seen; }

}  // namespace test_watch
