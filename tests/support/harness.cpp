/*
 * Runs the headless platform inside the test program. start turns a Setup into platform options:
 * always headless, with a key script, a quiet console and trace recording. It also installs an
 * exit hook that throws ExitCalled, which run turns into a returned status. The other helpers read
 * back samples, pixels, the screen hash, console text and trace from the platform, and read_png
 * loads a PNG into packed 0xRRGGBB pixels.
 */
#include "support/harness.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "platform/colours.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace harness {

namespace {

void throw_exit(int status) { throw ExitCalled{status}; }

}  // namespace

void start(const std::string& script_text, const std::string& shot_dir) {
  Setup setup;
  setup.script = script_text;
  setup.shot_dir = shot_dir;
  start(setup);
}

void start(const Setup& setup) {
  platform::Options options;
  options.headless = true;
  options.keys_text = setup.script;
  options.has_keys_text = true;
  options.shot_dir = setup.shot_dir;
  options.monkey = setup.monkey;
  options.monkey_seed = setup.monkey_seed;
  options.volume = setup.volume;
  options.clock_seconds = setup.clock_seconds;
  options.quiet_console = true;
  options.record_samples = setup.record_sound;
  options.record_trace = true;
  // Installed on every start, so an exit_program call throws ExitCalled instead of ending the test
  // process.
  platform::set_exit_hook(throw_exit);
  if (platform::start(options) != 0)
    throw std::runtime_error("harness: the key script or shot directory is unusable");
}

int run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  return RETURNED;
}

void idle(int count) {
  for (int i = 0; i < count; ++i) platform::idle();
}

const std::vector<int16_t>& samples() { return platform::recorded_samples(); }

int pixel(int x, int y) { return platform::screen_pixel(platform::screen_memory(), x, y); }

uint32_t pixel_rgb(int x, int y) {
  uint32_t colours[4];
  // Fills the four colours the current palette and background show, indexed by the 0..3 screen
  // value.
  platform::shown_colours(platform::video_palette(), platform::video_background(), colours);
  return colours[pixel(x, y)];
}

uint64_t screen_hash() { return platform::core::screen_hash(); }

const std::string& console() { return platform::recorded_console(); }
const std::string& trace() { return platform::recorded_trace(); }

bool read_png(const std::string& path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Asking for PNG_FORMAT_RGB makes libpng convert any input to three bytes per pixel, which the
  // packing loop relies on.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.rgb.size(); ++i) {
    // Packs each triple into 0xRRGGBB: bytes 12 34 56 give 0x123456.
    image.rgb[i] =
        (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  }
  return true;
}

}  // namespace harness
