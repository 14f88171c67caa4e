// Reading the picture and font files into their fixed areas, and the splash
// pictures that are shown as soon as they are read.
#include "screens/resources.h"

#include <cstring>

#include "screens/fatal.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "platform/files.h"
#include "screens/compose.h"
#include "sound/timer.h"
#include "sound/tunes.h"

namespace tv {

namespace {

// Every picture file is read in one piece with a fixed byte count; a missing
// file ends the program with its own line.  A short file leaves the rest of
// the destination as it was.
void read_picture(const char* name, uint8_t* destination, int count, const char* failure) {
  if (platform::read_file(name, destination, static_cast<size_t>(count)) < 0) fatal_error(failure);
}

void read_into_store(const char* name, int count, int store_offset, const char* failure) {
  read_picture(name, work_buffer, count, failure);
  store_bytes(work_buffer, store_offset, count);
}

void read_board_pieces(const char* board, const char* board_failure, const char* labels,
                       const char* labels_failure) {
  read_picture(board, work_buffer, BOARD_FILE_BYTES, board_failure);
  if (mono == 1)
    read_picture(labels, work_buffer + BOARD_LABELS, MONO_LABELS_BYTES, labels_failure);
  store_bytes(work_buffer, STORE_BOARD, BOARD_FILE_BYTES);
}

// A splash picture: read into the work buffer, then shown on a fresh screen
// in the stage colours.
void show_splash(const char* name, const char* failure, int count, int column, int width) {
  read_picture(name, work_buffer, count, failure);
  set_display_mode(4, 0, 16);
  put_screen_block(48, column, count / width, width, work_buffer);
}

}  // namespace

void load_start_pictures() {
  read_into_store("mono.dat", 1536, STORE_FONT0, "Error opening file mono.dat");
  read_into_store("micprint.dat", 1152, STORE_FONT1, "Error opening file micprint.dat");
  read_into_store("champ.dat", 4480, STORE_CHAMP_BANNER, "Error opening file champ.dat");
  read_picture("small.dat", small_font_area, SMALL_FONT_BYTES, "Error opening file small.dat");
}

void load_fonts() {
  if (load_font(0, "mono.esi") != 0) fatal_error("Font Loading Error mono.esi");
  set_font_style(0, 1, 4, 1, 1);
  if (load_font(1, "micprint.esi") != 0) fatal_error("Font Loading Error micprint.esi");
  set_font_style(1, 1, 4, 1, 1);
}

void load_round_one_pictures() {
  read_picture("kg1.dat", figure_area, KG1_FILE_BYTES, "Error opening file kg1.dat");
  store_bytes(figure_area, STORE_PODIUM, PODIUM_BYTES);
  read_into_store("num1.dat", NUMERALS_FILE_BYTES, STORE_NUMERALS, "Error opening file num1.dat");
  read_board_pieces("bd1.dat", "Error opening file bd1.dat", "mon1.dat",
                    "Error opening file mon1.dat");
}

void load_round_two_pictures() {
  show_splash("dk.dat", "Could not open file dk.dat", 5824, 12, 56);
  read_board_pieces("bd2.dat", "Could not open file bd2.dat", "mon2.dat",
                    "Could not open file mon2.dat");
  read_into_store("num2.dat", NUMERALS_FILE_BYTES, STORE_NUMERALS, "Error opening file num2.dat");
}

void show_logo() {
  // The file is two bytes short of its 54 x 48 block: those two bytes (the
  // right end of the bottom row) are cleared so no leftovers show.
  work_buffer[2590] = 0;
  work_buffer[2591] = 0;
  read_picture("klogo.dat", work_buffer, 2590, "Could not open file klogo.dat");
  set_display_mode(4, 0, 16);
  put_screen_block(48, 13, 48, 54, work_buffer);
}

void show_double_title() {
  show_splash("dd.dat", "Could not open file dd.dat", 4368, 18, 42);
  if (sound_on == 1) tune_start(TUNE_ALERT, 90);
  delay(6);
  if (sound_on == 1) tune_start(TUNE_ALERT, 90);
  delay(30);
}

void show_final_title() { show_splash("final.dat", "Error opening file final.dat", 5616, 13, 54); }

}  // namespace tv
