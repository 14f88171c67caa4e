// Video state, the colours shown, and screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/colours.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/harness.h"

namespace {

// Pixel values 0..3 in the four quarters of row 0 and row 1 (both banks).
void paint_quarters() {
  // Graphics memory keeps even rows at offset 0 and odd rows at 8192. Each byte holds four 2-bit
  // pixels, so 20 bytes cover 80 pixels. v x 0x55 repeats v in all four pixels: for example v = 2
  // gives 0xAA, which is pixel value 2 across x = 160..239.
  uint8_t* m = platform::screen_memory();
  for (int v = 0; v < 4; ++v) {
    std::memset(m + v * 20, v * 0x55, 20);         // row 0, x = 80v .. 80v + 79
    std::memset(m + 8192 + v * 20, v * 0x55, 20);  // row 1
  }
}

TEST(PlatformVideo, ScreenshotShowsTheAdapterColoursOfEachScheme) {
  struct Case {
    int palette, background;
    uint32_t colours[4];
  };
  // Colour 0 is the background colour. Background 7 makes colour 0 the same grey as colour 3.
  const Case cases[] = {
      {0, 16, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},  // stage colours
      {1, 17, {0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},  // board colours
      {0, 0, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},   // brown, as the adapter shows it
      {1, 7, {0xAAAAAA, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
      {1, 0x1E, {0xFFFF55, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
  };
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("trivoram_colours_" + std::to_string(getpid()) + ".png"))
                               .string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    harness::start("");
    platform::set_video_mode(4, c.palette, c.background);
    paint_quarters();
    ASSERT_TRUE(platform::save_screenshot(path));
    harness::Image image;
    ASSERT_TRUE(harness::read_png(path, image));
    // Checks both banks at each quarter's first and last pixel, and checks that harness::pixel_rgb
    // agrees with the PNG.
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(image.at(80 * v, 0), c.colours[v]) << v;
      EXPECT_EQ(image.at(80 * v + 79, 1), c.colours[v]) << v;
      EXPECT_EQ(harness::pixel_rgb(80 * v + 40, 1), c.colours[v]) << v;
    }
    // Row 2 is never painted, so it shows pixel value 0, the background.
    EXPECT_EQ(image.at(5, 2), c.colours[0]);
  }
  std::filesystem::remove(path);
}

TEST(PlatformVideo, ModeSwitchClearsTheScreenAndTextModeKeepsIt) {
  harness::start("");
  EXPECT_EQ(platform::video_mode(), 0);
  platform::set_video_mode(4, 0, 16);
  paint_quarters();
  const uint64_t painted = harness::screen_hash();
  // Text mode keeps the screen memory, the palette and the background as they were. Pixel (240, 0)
  // still reads 3 afterwards.
  platform::set_video_mode(3, 0, 0);
  EXPECT_EQ(platform::video_mode(), 3);
  EXPECT_EQ(platform::video_palette(), 0);
  EXPECT_EQ(platform::video_background(), 16);  // text mode leaves the colours alone
  EXPECT_EQ(harness::pixel(240, 0), 3);
  platform::set_video_mode(13, 0, 0);  // not offered: nothing changes
  EXPECT_EQ(platform::video_mode(), 3);
  // Only entering graphics mode clears the screen.
  platform::set_video_mode(4, 1, 17);
  EXPECT_NE(harness::screen_hash(), painted);
  for (int y : {0, 1, 199}) {
    for (int x : {0, 160, 319}) EXPECT_EQ(harness::pixel(x, y), 0);
  }
  EXPECT_EQ(platform::video_palette(), 1);
  EXPECT_EQ(platform::video_background(), 17);
}

TEST(PlatformVideo, TraceNamesModesKeysPresentationsAndTheExit) {
  harness::start("key x\n");
  // The trace stamps the mode switch at time 0 and the key as character 120 with scan code 45. Two
  // presentations are expected: one after the mode switch and one after the memory write. The idle
  // with nothing changed in between does not present.
  const int status = harness::run([] {
    platform::set_video_mode(4, 0, 16);
    platform::idle();
    platform::idle();  // unchanged: presented once
    platform::screen_memory()[100] = 0xFF;
    platform::idle();
    while (platform::poll_console_byte() < 0) platform::idle();
    platform::console_write("bye\n");
    platform::exit_program(0);
  });
  EXPECT_EQ(status, 0);
  const std::string& t = harness::trace();
  EXPECT_NE(t.find("0 video-mode 4 0 16\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" key 120 45\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" exit 0\n"), std::string::npos) << t;
  size_t presents = 0;
  for (size_t at = t.find(" present "); at != std::string::npos; at = t.find(" present ", at + 1))
    ++presents;
  EXPECT_EQ(presents, 2u) << t;
  // console_write output is kept by the harness and compared whole.
  EXPECT_EQ(harness::console(), "bye\n");
}

}  // namespace
