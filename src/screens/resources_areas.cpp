/*
 * Defines the four fixed areas; as static storage they start zero-filled.
 */
#include "screens/resources.h"

namespace tv {

uint8_t work_buffer[WORK_BUFFER_BYTES];
uint8_t small_font_area[SMALL_FONT_BYTES];
uint8_t figure_area[FIGURE_AREA_BYTES];
uint8_t picture_store[PICTURE_STORE_BYTES];

}  // namespace tv
