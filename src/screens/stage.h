// The stage: backdrop, three podiums with score plates and name panels, the
// contestants' figures, and the buzz-in highlight.
#pragma once

#include <cstdint>

namespace tv {

void prepare_stage();
void show_stage(int reset);
void show_final_podium(int contestant);
void save_name_panels();
void save_score_plates();
void show_scores(int contestant);
void podium_animation(int contestant, int pause);
// A contestant's name centred on its podium's name panel.
void draw_podium_name(int contestant);

extern uint8_t saved_name_panels[3][384];
extern uint8_t saved_score_plates[3][96];

}  // namespace tv
