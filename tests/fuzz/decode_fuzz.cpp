// libFuzzer target: decode_question_set on whatever bytes a set file might
// hold.  Besides the sanitizers' checks, every decoded text must end within
// its slot.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/state.h"
#include "questions/questions.h"
#include "screens/resources.h"

// The board tables live with the rest of the game state, which the target
// does not build.
namespace tv {
RoundTable round_tables[2];
}

namespace {

template <size_t N>
void require_terminated(const char (&text)[N]) {
  if (std::memchr(text, 0, N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = size < static_cast<size_t>(tv::QUESTION_SET_BYTES) ? size : tv::QUESTION_SET_BYTES;
  if (n > 0) std::memcpy(tv::work_buffer, data, n);
  tv::decode_question_set(static_cast<int>(n));
  for (const tv::RoundTable& t : tv::round_tables) {
    for (const auto& c : t.category) require_terminated(c);
    for (const auto& row : t.clue)
      for (const auto& c : row) require_terminated(c);
    for (const auto& row : t.response)
      for (const auto& c : row) require_terminated(c);
  }
  return 0;
}
