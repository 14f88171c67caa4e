// The champions register in memory and in "champs.kv": loading, ordering,
// striking a beaten champion and recording the day's winner.
#include <cstring>

#include "champions/champions.h"
#include "platform/files.h"
#include "screens/fatal.h"

namespace tv {

namespace {

constexpr char CHAMPIONS_FILE[] = "champs.kv";

// Assembles four bytes lowest first: the bytes 0x10 0x27 0x00 0x00 give 0x2710, that is 10000.
int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Two bytes lowest first, cut to 16 bits, so the bytes 0xFF 0xFF read as -1.
int16_t read_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void write_le32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

void write_le16(uint8_t* p, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// A record read from the file is brought into the shape the game relies on:
// a name always ends within its 8 bytes, and the figure it names exists.
void tidy_record(ChampionRecord& record) {
  record.name[7] = '\0';
  // Masking keeps character in 0..3 and gender in 0..1 whatever the file holds: a stored character
  // 6 becomes 2.
  record.character = static_cast<int16_t>(record.character & 3);
  record.gender = static_cast<int16_t>(record.gender & 1);
}

}  // namespace

int champion_count() {
  int count = 0;
  while (count < CHAMPION_SLOTS && champions[count].name[0] != '\0') ++count;
  return count;
}

void load_champions() {
  uint8_t bytes[CHAMPIONS_FILE_BYTES];
  const long got = platform::read_file(CHAMPIONS_FILE, bytes, sizeof bytes);
  if (got < 0) return;
  // A short file leaves the slots it does not reach as they were.
  for (int i = 0; i < CHAMPION_SLOTS && 16 * (i + 1) <= got; ++i) {
    ChampionRecord& record = champions[i];
    const uint8_t* p = bytes + 16 * i;
    // Each 16-byte record holds 8 name bytes, then the winnings in 4 bytes and the character and
    // gender in 2 bytes each, all lowest byte first.
    std::memcpy(record.name, p, 8);
    record.winnings = read_le32(p + 8);
    record.character = read_le16(p + 12);
    record.gender = read_le16(p + 14);
    // One leading space is dropped by shifting the name left, and the freed last byte is cleared.
    if (record.name[0] == ' ') {
      std::memmove(record.name, record.name + 1, 7);
      record.name[7] = '\0';
    }
    tidy_record(record);
  }
  // The file is removed when slot 0 is empty after loading, which includes a file too short to
  // fill slot 0 when that slot was already empty.
  if (champions[0].name[0] == '\0') platform::delete_file(CHAMPIONS_FILE);
}

void sort_champions(int count) {
  // A bubble sort, richest first, over the first count slots; the strict < leaves equal winnings
  // in their order, and a count of 0 or 1 makes no pass.
  for (int pass = 0; pass < count - 1; ++pass) {
    for (int p = 0; p < count - 1; ++p) {
      if (champions[p].winnings < champions[p + 1].winnings) {
        const ChampionRecord temporary = champions[p];
        champions[p] = champions[p + 1];
        champions[p + 1] = temporary;
      }
    }
  }
}

void remove_champion(int index, int16_t* other_a, int16_t* other_b) {
  if (index < 0 || index >= CHAMPION_SLOTS) return;
  // Each slot takes the next one from index on; the loop stops once the first empty slot has been
  // overwritten, and s + 1 reaches at most CHAMPION_SLOTS, the spare eleventh entry.
  for (int s = index; s < CHAMPION_SLOTS; ++s) {
    const bool last = champions[s].name[0] == '\0';
    champions[s] = champions[s + 1];
    if (last) break;
  }
  champions[CHAMPION_SLOTS].name[0] = '\0';
  // Indexes past the removed entry move down with it: removing 2 turns 5 into 4, while an index
  // equal to 2 stays.
  if (*other_a > index) --*other_a;
  if (*other_b > index) --*other_b;
}

void record_champion(const char* name, int32_t winnings, int16_t* index_ref, int contestant) {
  const Contestant& who = contestants[contestant];
  if (who.computer != 1) {
    int count = 0;
    while (count < CHAMPION_SLOTS + 1 && champions[count].name[0] != '\0') ++count;
    if (*index_ref >= 0 && *index_ref < CHAMPION_SLOTS) {
      ChampionRecord& record = champions[*index_ref];
      record.winnings = winnings;
      record.character = who.character;
      record.gender = who.gender;
    } else {
      // A new name goes into the first empty slot, or into the last slot, 9, when all ten are
      // taken, replacing that entry.
      const int slot = count >= CHAMPION_SLOTS ? CHAMPION_SLOTS - 1 : count;
      if (count < CHAMPION_SLOTS) {
        // The slot after the new entry is cleared so the list stays ended by an empty name; count
        // + 1 is at most 10, the spare slot.
        champions[count + 1].name[0] = '\0';
        ++count;
      }
      ChampionRecord& record = champions[slot];
      std::memset(record.name, 0, sizeof record.name);
      std::strncpy(record.name, name, sizeof record.name - 1);
      record.winnings = winnings;
      record.character = who.character;
      record.gender = who.gender;
    }
    if (count > CHAMPION_SLOTS) count = CHAMPION_SLOTS;
    sort_champions(count);
    for (int s = 0; s < count; ++s) {
      // After sorting, the new place is found by matching both winnings and name; the first match
      // wins when two entries agree in both.
      if (champions[s].winnings == winnings && std::strcmp(champions[s].name, name) == 0) {
        *index_ref = static_cast<int16_t>(s);
        break;
      }
    }
  }
  uint8_t bytes[CHAMPIONS_FILE_BYTES];
  // All ten slots are written, empty ones included, so the file is always CHAMPIONS_FILE_BYTES
  // long, and it is written even for a computer-played winner.
  for (int i = 0; i < CHAMPION_SLOTS; ++i) {
    uint8_t* p = bytes + 16 * i;
    std::memcpy(p, champions[i].name, 8);
    write_le32(p + 8, champions[i].winnings);
    write_le16(p + 12, champions[i].character);
    write_le16(p + 14, champions[i].gender);
  }
  // Written whole to a temporary file and renamed over the old one, so the
  // register is never left torn.
  if (platform::replace_file(CHAMPIONS_FILE, bytes, sizeof bytes) != 0)
    fatal_error("Error opening champs.kv file");
}

}  // namespace tv
