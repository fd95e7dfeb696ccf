// Checks a score file of the learning form with the program's own reader: the file is well-formed
// when it reads with the right version and writing the vector read gives back exactly its bytes
// (every entry and flag was read, nothing was cut short). With --diff, lists every entry that
// differs from the built-in vector, largest change first.
//
//   scorecheck FILE [--diff]     exit status 0 when well-formed, 1 when not, 2 on bad usage
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/eval.h"
#include "learn/score_file.h"
#include "learn/weights.h"

namespace {

// The key of entry k: the scalar's key, or the piece, stage and index (0..63, in the order of
// the file) of a table entry.
std::string entry_name(int k) {
  if (k < SCORE_SCALARS) return SCORE_KEYS[k].key;
  static const char* const PIECES[7] = {"", "PAWN", "KNIGHT", "BISHOP", "ROOK", "QUEEN", "KING"};
  const int t = k - SCORE_SCALARS;
  char name[64];
  std::snprintf(name, sizeof name, "%s[STAGE_%d][%d]", PIECES[t / 256 + 1], t / 64 % 4, t % 64);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--diff") != 0)) {
    std::fprintf(stderr, "usage: scorecheck FILE [--diff]\n");
    return 2;
  }
  // The vector holds the built-in weights until a file is read.
  const std::vector<int> defaults(scores, scores + SCORE_ENTRIES);

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::printf("%s: cannot be read\n", argv[1]);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream text(bytes);
  if (!read_scores(text)) {
    std::printf("%s: wrong or missing version\n", argv[1]);
    return 1;
  }
  std::ostringstream again;
  write_scores(again);
  if (again.str() != bytes) {
    size_t at = 0;
    const std::string& w = again.str();
    while (at < w.size() && at < bytes.size() && w[at] == bytes[at]) at++;
    std::printf("%s: not well-formed: differs from its own rewrite at byte %zu\n", argv[1], at);
    return 1;
  }

  int changed = 0;
  std::vector<int> order;
  for (int k = 0; k < SCORE_ENTRIES; k++) {
    if (scores[k] != defaults[k]) order.push_back(k);
  }
  changed = static_cast<int>(order.size());
  std::printf("%s: well-formed, %d of %d entries differ from the built-in ones\n", argv[1], changed,
              SCORE_ENTRIES);
  if (argc == 3) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return std::abs(scores[a] - defaults[a]) > std::abs(scores[b] - defaults[b]);
    });
    for (int k : order) {
      std::printf("%-28s %7d -> %7d  (%+d)\n", entry_name(k).c_str(), defaults[k], scores[k],
                  scores[k] - defaults[k]);
    }
  }
  return 0;
}
