// Tests that need a full stage: three contestants with the given pictures
// (0..7) behind their podiums, names and scores shown, figure files loaded.
#pragma once

namespace test_stage {

// Needs the game's data files in the current directory and game code running
// under harness::run (it reads files and waits).
void set_up_three(const int pictures[3]);

}  // namespace test_stage
