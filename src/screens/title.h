// The title shown at start-up and the closing screen (also shown when the
// quit confirmation ends the program).
#pragma once

namespace tv {

void show_title();
void show_closing();

}  // namespace tv
