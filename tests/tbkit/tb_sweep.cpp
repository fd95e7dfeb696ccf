/*
 * Compares probed tablebase values with a one-move search done by the board code. check_ending
 * decodes each index into three squares, has placement write them as FEN, and probes the resulting
 * position. It then plays the generated moves on copies, probes each child and derives the value
 * the parent should have. The caller must have run gen_check_table and registered the tables
 * first, as tb_sweep_test does in SetUp.
 */
#include "tb_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "board/position.h"
#include "control/settings.h"
#include "search/tb_probe.h"
#include "search/tree.h"
#include "tbkit/tbkit.h"

namespace {

constexpr int MATE = 10000000;
constexpr int PLY = 2;

// FEN placement of a king and a piece (letter) against a bare king, the strong side White or Black.
std::string placement(int strong_king, int weak_king, int square, char piece, bool strong_white) {
  char board[64] = {};
  board[strong_king] = strong_white ? 'K' : 'k';
  board[weak_king] = strong_white ? 'k' : 'K';
  board[square] = strong_white ? char(piece - 'a' + 'A') : piece;
  std::string text;
  // FEN lists the eighth rank first. Squares 0 and 1 for a white king and queen and 36 for the
  // black king give 8/8/8/4k3/8/8/8/KQ6.
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      char c = board[file + 8 * rank];
      if (c == 0) {
        empty++;
        continue;
      }
      if (empty > 0) text += char('0' + empty);
      empty = 0;
      text += c;
    }
    if (empty > 0) text += char('0' + empty);
    if (rank > 0) text += '/';
  }
  return text;
}

}  // namespace

int check_ending(char piece, int stride, tree_search* ts) {
  int checked = 0;
  // The first half of the range has the strong side to move, the second half the bare king.
  for (int i = 0; i < 2 * TB_ONE_PIECE_SIZE; i += stride) {
    const bool strong_to_move = i < TB_ONE_PIECE_SIZE;
    const int k = i % TB_ONE_PIECE_SIZE;
    // Six bits per square: 20242 = (4 * 64 + 60) * 64 + 18 gives sk 4, wk 60 and x 18.
    const int sk = k >> 12, wk = (k >> 6) & 63, x = k & 63;
    if (sk == wk || sk == x || wk == x || taxi_cab[sk][wk] <= 1) continue;
    // The colour changes every seven indexes, so both the direct and the inverted lookups are
    // exercised.
    const bool strong_white = (k / 7) % 2 == 0;
    const std::string board = placement(sk, wk, x, piece, strong_white);
    const char side = strong_to_move == strong_white ? 'w' : 'b';
    position p = tb_position((board + " " + side + " - -").c_str());
    p.gen_code();
    p.gstage = 12;  // no pawns: the last stage, as the set-up gives it
    p.castle_rook[0][0] = p.castle_rook[0][1] = p.castle_rook[1][0] = p.castle_rook[1][1] = -100;
    const int v = probe_tb(&p, PLY);
    if (p.attacked(p.plist[p.wtm ^ 1][KING][1], p.wtm)) {
      // The side not to move stands in check: no such position, and no value.
      EXPECT_EQ(v, -1) << board << " " << side;
      continue;
    }
    p.check = p.attacked(p.plist[p.wtm][KING][1], p.wtm ^ 1);
    if (v == -1) {
      ADD_FAILURE() << "no value for " << board << " " << side;
      return checked;
    }
    move_list list;
    p.allmoves(&list, ts);
    int best = -MATE - 1, legal = 0;
    for (int j = 0; j < list.count; j++) {
      position c = p;
      if (!c.exec_move(list.mv[j].m, PLY)) continue;
      legal++;
      // Taking the piece leaves bare kings, which no table holds, so that child counts as a draw.
      const int vc = tb_men(&c) == 2 ? 0 : probe_tb(&c, PLY + 1);
      if (vc == -1) {
        ADD_FAILURE() << "no value after a move from " << board << " " << side;
        return checked;
      }
      best = std::max(best, -vc);
    }
    // Mate in 9 at ply 2 is 9999980: the best child at ply 3 scores -9999981, and negated less 1
    // that matches.
    int expected;
    if (legal == 0)
      expected = p.attacked(p.plist[p.wtm][KING][1], p.wtm ^ 1) ? PLY - MATE : 0;
    else
      expected = best == 0 ? 0 : best - 1;
    if (v != expected) {
      ADD_FAILURE() << board << " " << side << ": " << v << ", the moves give " << expected;
      return checked;
    }
    checked++;
  }
  return checked;
}
