// Static exchange evaluation: what a side wins or loses on one square when it starts an
// exchange there, each side recapturing with its cheapest piece while that pays.
#include "board/position.h"

#include <cstdint>

#include "eval/values.h"

namespace {

struct swap_rec {
  int16_t value;   // the attacker's piece value
  int16_t square;  // where it stands
};

// One attacker list per colour, rebuilt by every call. A list holds at most 16 attackers and
// the entry after the last has value 0.
enum { SWAP_LIST = 16 };
swap_rec attackers[2][SWAP_LIST + 1];
int attcks[2];

inline void add_attacker(int colour, int piece_value, int square) {
  if (attcks[colour] >= SWAP_LIST) return;
  attackers[colour][attcks[colour]].value = static_cast<int16_t>(piece_value);
  attackers[colour][attcks[colour]].square = static_cast<int16_t>(square);
  attcks[colour]++;
  attackers[colour][attcks[colour]].value = 0;
}

inline bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The first piece from (f, r) on in direction (df, dr), or -1 when the walk leaves the board.
int first_piece(const int8_t* board, int f, int r, int df, int dr) {
  while (on_board(f, r)) {
    if (board[f + 8 * r] != EMPTY) return f + 8 * r;
    f += df;
    r += dr;
  }
  return -1;
}

// Appends the piece on s when it is a slider of the kind that moves along this line.
void add_slider(const int8_t* board, int s, bool diagonal) {
  if (s < 0) return;
  const int code = board[s];
  const int t = piece_type(code);
  if (t == QUEEN || t == (diagonal ? BISHOP : ROOK)) add_attacker(piece_colour(code), value[t], s);
}

int sign(int x) { return (x > 0) - (x < 0); }

}  // namespace

int swap(int sq, position pos, int side, int from) { return swap_board(sq, pos.sq, side, from); }

int swap_board(int sq, const int8_t* position_board, int side, int from) {
  int8_t board[64];
  for (int s = 0; s < 64; s++) board[s] = position_board[s];
  const int other = side ^ 1;
  attcks[BLACK] = attcks[WHITE] = 0;
  add_attacker(side, value[piece_type(board[from])], from);
  int next[2];
  next[side] = 1;
  next[other] = 0;
  int gain = value[piece_type(board[sq])];
  board[from] = EMPTY;

  const int f0 = file_of(sq);
  const int r0 = rank_of(sq);

  // Diagonals: up-right, up-left, down-left, down-right.
  static const int diag[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (const auto& d : diag) {
    const int f = f0 + d[0];
    const int r = r0 + d[1];
    if (!on_board(f, r)) continue;
    const int s = f + 8 * r;
    const int code = board[s];
    if (code == EMPTY) {
      add_slider(board, first_piece(board, f + d[0], r + d[1], d[0], d[1]), true);
      continue;
    }
    const int t = piece_type(code);
    const int c = piece_colour(code);
    if (t == PAWN) {
      // A Black pawn attacks downwards, a White pawn upwards.
      if ((c == BLACK && d[1] == 1) || (c == WHITE && d[1] == -1)) add_attacker(c, value[PAWN], s);
    } else if (t == KING) {
      add_attacker(c, value[KING], s);
    } else if (t == BISHOP || t == QUEEN) {
      add_attacker(c, value[t], s);
    }
  }

  static const int jumps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                  {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
  for (const auto& d : jumps) {
    const int f = f0 + d[0];
    const int r = r0 + d[1];
    if (!on_board(f, r)) continue;
    const int code = board[f + 8 * r];
    if (piece_type(code) == KNIGHT) add_attacker(piece_colour(code), value[KNIGHT], f + 8 * r);
  }

  // Lines: right, left, down, up.
  static const int lines[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : lines) {
    const int f = f0 + d[0];
    const int r = r0 + d[1];
    if (!on_board(f, r)) continue;
    const int code = board[f + 8 * r];
    if (piece_type(code) == KING) {
      add_attacker(piece_colour(code), value[KING], f + 8 * r);
    } else {
      add_slider(board, first_piece(board, f, r, d[0], d[1]), false);
    }
  }

  int alpha = -1000000;
  int beta = gain;
  int turn = other;
  while (next[turn] < attcks[turn]) {
    swap_rec* list = attackers[turn];
    int best = next[turn];
    for (int i = best + 1; i < attcks[turn]; i++) {
      if (list[i].value < list[best].value) best = i;
    }
    const swap_rec chosen = list[best];
    list[best] = list[next[turn]];
    list[next[turn]] = chosen;

    if (turn == other) {
      gain -= attackers[side][next[side] - 1].value;
      if (gain > alpha) alpha = gain < beta ? gain : beta;
      if (gain > beta) return beta;
    } else {
      gain += attackers[other][next[other] - 1].value;
      if (gain < beta) beta = gain > alpha ? gain : alpha;
      if (gain < alpha) return alpha;
    }

    // A piece that has captured uncovers the slider standing behind it.
    const int s = chosen.square;
    if (piece_type(board[s]) != KNIGHT && s != A1) {
      const int df = sign(file_of(s) - f0);
      const int dr = sign(rank_of(s) - r0);
      add_slider(board, first_piece(board, file_of(s) + df, rank_of(s) + dr, df, dr), df != 0 && dr != 0);
    }

    next[turn]++;
    turn ^= 1;
  }

  if (turn == side) return gain >= beta ? beta : (alpha > gain ? alpha : gain);
  return gain > alpha ? (gain < beta ? gain : beta) : alpha;
}
