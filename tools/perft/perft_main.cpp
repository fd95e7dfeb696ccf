// perft "<FEN>" <depth>: the leaf count below each legal root move, the total, and the speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "control/game_rec.h"
#include "perft_lib.h"
#include "search/tree.h"

// Plays each root move on a copy of the position and lets perft count what lies below it, so a
// wrong total can be traced to one move.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: perft \"<FEN>\" <depth>\n");
    return 2;
  }
  // Text that is not a number becomes 0 here and is refused by the range check.
  const int depth = std::atoi(argv[2]);
  if (depth < 1 || depth > 20) {
    std::fprintf(stderr, "perft: depth must be 1 to 20\n");
    return 2;
  }
  if (!setup_fen(argv[1])) return 1;

  static tree_search ts;
  static move_list roots;
  position root = game.pos;
  root.allmoves(&roots, &ts);

  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  for (int i = 0; i < roots.count; i++) {
    position next = root;
    // The generated list can hold moves that exec_move refuses; they get no line and add nothing.
    if (!next.exec_move(roots.mv[i].m, 0)) continue;
    // At depth 1 this passes 0, for which perft returns 1, so the total is the number of legal
    // moves.
    const uint64_t n = perft(next, depth - 1);
    char text[8];
    coordinate_text(roots.mv[i].m, text);
    std::printf("%s %llu\n", text, static_cast<unsigned long long>(n));
    total += n;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("total %llu\n", static_cast<unsigned long long>(total));
  std::printf("nps %llu\n",
              static_cast<unsigned long long>(seconds > 0 ? double(total) / seconds : 0));
  return 0;
}
