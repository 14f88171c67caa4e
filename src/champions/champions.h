// The champions register: up to ten champions with their winnings, richest
// first, kept in "champs.kv" between runs.
#pragma once

#include <cstdint>

namespace tv {

#pragma pack(push, 1)
struct ChampionRecord {
  char name[8];       // NUL-terminated, at most 7 characters; empty = free slot
  int32_t winnings;   // little-endian in the file
  int16_t character;
  int16_t gender;
};
#pragma pack(pop)
static_assert(sizeof(ChampionRecord) == 16, "the file's record is 16 bytes");

// Slots 0..9 hold champions; slot 10 is never filled and ends a full list.
extern ChampionRecord champions[11];

}  // namespace tv
