// Any bytes as a score file: reading ends, every working weight stays inside the range the
// evaluation can add up, a pawn stays worth at least 1, and whatever was accepted is written
// and read back to the same vector.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/eval.h"
#include "fuzz_common.h"
#include "learn/score_file.h"
#include "learn/weights.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (!read_scores(in)) return 0;
  if (value[PAWN] < 1) fuzz_fail("a pawn is worth nothing");
  for (int k = 0; k < SCORE_ENTRIES; k++) {
    if (scores[k] < entry_low(k) || scores[k] > entry_high(k)) fuzz_fail("entry out of range");
  }
  const std::vector<int> v(scores, scores + SCORE_ENTRIES);
  const std::vector<int> flags(lscores, lscores + SCORE_SCALARS + 1);
  std::ostringstream out;
  write_scores(out);
  std::istringstream again(out.str());
  if (!read_scores(again)) fuzz_fail("written file rejected");
  if (std::vector<int>(scores, scores + SCORE_ENTRIES) != v) fuzz_fail("vector differs");
  if (std::vector<int>(lscores, lscores + SCORE_SCALARS + 1) != flags) fuzz_fail("flags differ");
  return 0;
}
