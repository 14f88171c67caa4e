// The champions register: up to ten champions with their winnings, richest
// first, kept in "champs.kv" between runs; the returning-champion dialogue,
// name entry and the champions list.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace tv {

constexpr int CHAMPION_SLOTS = 10;
constexpr int CHAMPIONS_FILE_BYTES = 16 * CHAMPION_SLOTS;

void load_champions();
void sort_champions(int count);
void remove_champion(int index, int16_t* other_a, int16_t* other_b);
void record_champion(const char* name, int32_t winnings, int16_t* index_ref, int contestant);

// The champions among the first `count` slots, up to the first empty name.
int champion_count();

void choose_identity(Contestant& contestant, const char* label, int16_t* index_ref);
void show_champions(int mark);

}  // namespace tv
