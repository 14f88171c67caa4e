// The title shown at start-up and the closing screen (declared with the
// keyboard too, since the quit confirmation ends the program through it).
#pragma once

namespace tv {

void show_title();
void show_closing();

}  // namespace tv
