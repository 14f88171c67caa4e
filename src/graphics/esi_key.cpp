// The scramble key of ".esi" font files.  Kept in a file of its own so that
// the asset builder, which writes the font files, links exactly this key.
#include "graphics/graphics.h"

namespace tv {

const uint8_t ESI_SCRAMBLE_KEY[14] = {0x5A, 0xC3, 0x17, 0x9E, 0x64, 0x2B, 0xF0,
                                      0x81, 0x3D, 0xB6, 0x4F, 0xE2, 0x08, 0x75};

}  // namespace tv
