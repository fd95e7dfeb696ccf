#include <set>
#include <string>

#include "board_test_util.h"
#include "perft_cases.h"

namespace {

const perft_case SHALLOW[] = {
    {FEN_START, 1, 20},          {FEN_START, 2, 400},          {FEN_START, 4, 197281},
    {FEN_KIWIPETE, 1, 48},       {FEN_KIWIPETE, 3, 97862},     {FEN_ENDGAME, 5, 674624},
    {FEN_PROMOTIONS, 1, 6},      {FEN_PROMOTIONS, 3, 9467},    {FEN_TALKCHESS, 3, 62379},
    {FEN_MIDDLEGAME, 3, 89890},  {FEN_960_A, 3, 12189},        {FEN_960_B, 3, 18002},
    {FEN_960_C, 3, 14569},       {FEN_960_D, 3, 25798},        {FEN_960_E, 3, 13440},
    {FEN_960_F, 3, 9899},
};

TEST(perft, matches_known_counts) {
  for (const perft_case& c : SHALLOW) {
    SCOPED_TRACE(c.fen);
    position p = from_fen(c.fen);
    EXPECT_EQ(perft(p, c.depth), c.nodes) << "depth " << c.depth;
  }
}

// Naive attack test: every piece of `side` looked at on its own.
int naive_attacked(const position& p, int target, int side) {
  for (int s = 0; s < 64; s++) {
    const int code = p.sq[s];
    if (code == EMPTY || piece_colour(code) != side) continue;
    const int df = file_of(target) - file_of(s);
    const int dr = rank_of(target) - rank_of(s);
    const int adf = df < 0 ? -df : df;
    const int adr = dr < 0 ? -dr : dr;
    switch (piece_type(code)) {
      case PAWN:
        if (adf == 1 && dr == (side == WHITE ? 1 : -1)) return 1;
        break;
      case KNIGHT:
        if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) return 1;
        break;
      case KING:
        if (adf <= 1 && adr <= 1 && (adf || adr)) return 1;
        break;
      default: {
        const int t = piece_type(code);
        const bool diagonal = adf == adr && adf != 0;
        const bool straight = (adf == 0) != (adr == 0);
        if (!((diagonal && (t == BISHOP || t == QUEEN)) || (straight && (t == ROOK || t == QUEEN)))) break;
        const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
        int x = s + step;
        while (x != target && p.sq[x] == EMPTY) x += step;
        if (x == target) return 1;
      }
    }
  }
  return 0;
}

// The legal moves of a position in check, found without the generator's check filter: every
// pseudo-legal move is played on a bare board and the mover's king tested with the naive
// attack test.
std::set<std::string> legal_by_brute_force(const position& p) {
  position free = p;
  free.check = 0;
  move_list list;
  free.allmoves(&list, scratch());
  std::set<std::string> legal;
  for (int i = 0; i < list.count; i++) {
    const move m = list.mv[i].m;
    if (m.type & MOVE_CASTLE) continue;
    position next = p;
    if (m.type & MOVE_EP) next.sq[p.wtm == WHITE ? m.to - 8 : m.to + 8] = EMPTY;
    next.sq[m.to] = next.sq[m.from];
    next.sq[m.from] = EMPTY;
    const int king = piece_type(next.sq[m.to]) == KING ? m.to : p.plist[p.wtm][KING][1];
    if (!naive_attacked(next, king, p.wtm ^ 1)) legal.insert(text_of(m));
  }
  return legal;
}

// Walks the move tree and checks, after every legal move, the incrementally kept lists,
// material, keys, game stage and check flag against the same data rebuilt from the board, and
// the attack test against a naive one. In check, the list must hold exactly the legal moves.
void walk(position& p, int depth, uint64_t& visited) {
  move_list list;
  p.allmoves(&list, scratch());
  if (p.check) {
    std::set<std::string> listed;
    for (int i = 0; i < list.count; i++) listed.insert(text_of(list.mv[i].m));
    ASSERT_EQ(listed, legal_by_brute_force(p));
  }
  for (int i = 0; i < list.count; i++) {
    position next = p;
    const int legal = next.exec_move(list.mv[i].m, 0);
    if (p.check) {
      ASSERT_EQ(legal, 1) << "listed in check but illegal: " << text_of(list.mv[i].m);
    }
    if (!legal) continue;
    visited++;
    ASSERT_TRUE(position_is_ok(next)) << text_of(list.mv[i].m);
    if (depth > 1) walk(next, depth - 1, visited);
    if (testing::Test::HasFatalFailure()) return;
  }
  if (visited % 7 == 0) {
    for (int s = 0; s < 64; s++) {
      for (int side = 0; side < 2; side++) {
        ASSERT_EQ(p.attacked(s, side), naive_attacked(p, s, side)) << s << " " << side;
      }
    }
  }
}

TEST(perft, incremental_state_equals_rebuilt_state) {
  const perft_case trees[] = {
      {FEN_START, 3, 0},    {FEN_KIWIPETE, 3, 0},    {FEN_ENDGAME, 4, 0},  {FEN_PROMOTIONS, 3, 0},
      {FEN_TALKCHESS, 3, 0}, {FEN_MIDDLEGAME, 2, 0}, {FEN_960_A, 3, 0},    {FEN_960_F, 3, 0},
  };
  for (const perft_case& c : trees) {
    SCOPED_TRACE(c.fen);
    position p = from_fen(c.fen);
    ASSERT_TRUE(position_is_ok(p));
    uint64_t visited = 0;
    walk(p, c.depth, visited);
    EXPECT_GT(visited, 0u);
  }
}

// A position and its colour mirror have the same counts.
TEST(perft, colour_mirror_gives_equal_counts) {
  const perft_case pairs[] = {
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 0},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 0},
  };
  position a = from_fen(pairs[0].fen);
  position b = from_fen(pairs[1].fen);
  EXPECT_EQ(perft(a, 3), perft(b, 3));
}

}  // namespace
