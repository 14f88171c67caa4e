/*
 * Builds a three-contestant stage: round-one pictures, screen 1, each portrait and podium name,
 * then scores and figure pictures.
 */
#include "support/stage.h"

#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"

namespace test_stage {

void set_up_three(const int pictures[3]) {
  tv::load_round_one_pictures();
  tv::prepare_stage();
  tv::show_screen(1);
  for (int k = 0; k < 3; ++k) {
    // Picture numbers split by /4 and %4, so 5 passes 1 and 1.
    tv::draw_portrait(k, pictures[k] / 4, pictures[k] % 4);
    tv::draw_podium_name(k);
  }
  tv::show_scores(-1);
  tv::load_figure_pictures();
}

}  // namespace test_stage
