/*
 * Works out the built-in vector from its own list of scalars and piece_sq, then copies it into the
 * global scores with their flags. set_scores has to come last, since it derives the working
 * weights from that vector.
 */
#include "learn/learn_fixture.h"

#include <fstream>
#include <sstream>

#include "board/position.h"
#include "eval/eval.h"

std::vector<int> default_vector() {
  static const int scalars[SCORE_SCALARS] = {
      100, 10000, 458, 489, 711, 1498, 3,  0,  4, 13, 11, 35, 9, 9, 185, 4, 28, 9, 6,  15, 18,
      34,  9,     45,  11,  15,  3,    3,  45, 28, 15, 9,  6,  15, 7, 7,  7, 16, 9, 11, 36};
  std::vector<int> v(SCORE_ENTRIES);
  for (int k = 0; k < SCORE_SCALARS; k++) v[k] = 10 * scalars[k];
  for (int p = PAWN; p <= KING; p++) {
    for (int s = 0; s < 4; s++) {
      // The vector runs by piece, then stage, while piece_sq is indexed by stage first.
      for (int i = 0; i < 64; i++) v[table_entry(p, s, i)] = 10 * piece_sq[s][p][i];
    }
  }
  return v;
}

void restore_defaults() {
  const std::vector<int> v = default_vector();
  for (int k = 0; k < SCORE_ENTRIES; k++) {
    scores[k] = v[k];
    lscores[k] = k != 0;
  }
  set_scores();
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
