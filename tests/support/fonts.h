// Font slots in tests.  The game fills its slots once and never empties them;
// tests that load their own fonts give the slots back with this.
#pragma once

namespace test_fonts {

// Frees the slot's glyph block and leaves the slot empty (not loaded).
void release_slot(int slot);

}  // namespace test_fonts
