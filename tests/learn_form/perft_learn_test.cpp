// Move generation and making in the learning form: the published counts of standard positions
// hold, and at every node of the trees the incremental keys equal the keys rebuilt from scratch.
#include "board_test_util.h"
#include "perft_cases.h"

namespace {

const perft_case STANDARD[] = {
    {FEN_START, 4, 197281},    {FEN_KIWIPETE, 3, 97862},  {FEN_ENDGAME, 5, 674624},
    {FEN_PROMOTIONS, 3, 9467}, {FEN_TALKCHESS, 3, 62379}, {FEN_MIDDLEGAME, 3, 89890},
};

TEST(learning_perft, standard_counts_hold) {
  for (const perft_case& c : STANDARD) {
    SCOPED_TRACE(c.fen);
    position p = from_fen(c.fen);
    EXPECT_EQ(perft(p, c.depth), c.nodes) << "depth " << c.depth;
  }
}

void walk(const position& p, int depth, uint64_t& visited, int& bad) {
  visited++;
  if (!position_is_ok(p)) bad++;
  if (depth == 0) return;
  position root = p;
  move_list list;
  root.allmoves(&list, scratch());
  for (int i = 0; i < list.count; i++) {
    position next = p;
    if (next.exec_move(list.mv[i].m, 0)) walk(next, depth - 1, visited, bad);
  }
}

TEST(learning_perft, incremental_keys_equal_rebuilt_keys) {
  const perft_case trees[] = {
      {FEN_START, 3, 0},     {FEN_KIWIPETE, 3, 0},  {FEN_ENDGAME, 4, 0},
      {FEN_PROMOTIONS, 3, 0}, {FEN_TALKCHESS, 3, 0},
      // En-passant squares appear and vanish at every ply.
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 3, 0},
  };
  for (const perft_case& c : trees) {
    SCOPED_TRACE(c.fen);
    const position p = from_fen(c.fen);
    uint64_t visited = 0;
    int bad = 0;
    walk(p, c.depth, visited, bad);
    EXPECT_GT(visited, 100u);
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
