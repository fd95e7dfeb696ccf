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

// The first piece beyond square s in direction d (an index of DIRECTION_STEP), or -1 when the
// walk reaches the board's edge first.
inline int first_piece(const int8_t* board, int s, int d) {
  const int step = DIRECTION_STEP[d];
  for (int n = steps_to_edge[s][d]; n > 0; n--) {
    s += step;
    if (board[s] != EMPTY) return s;
  }
  return -1;
}

// Appends the piece on s when it is a slider of the kind that moves along this line.
inline void add_slider(const int8_t* board, int s, bool diagonal) {
  if (s < 0) return;
  const int code = board[s];
  const int t = piece_type(code);
  if (t == QUEEN || t == (diagonal ? BISHOP : ROOK)) add_attacker(piece_colour(code), value[t], s);
}

// Directions of DIRECTION_STEP in the order the attackers are collected: the order decides
// which of two attackers of equal value recaptures first.
const int DIAGONALS[4] = {4, 5, 7, 6};  // up-right, up-left, down-left, down-right
const int LINES[4] = {0, 1, 3, 2};      // right, left, down, up

}  // namespace

int swap(int sq, const position& pos, int side, int from) {
  return swap_board(sq, pos.sq, side, from);
}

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

  for (int d : DIAGONALS) {
    if (steps_to_edge[sq][d] == 0) continue;
    const int s = sq + DIRECTION_STEP[d];
    const int code = board[s];
    if (code == EMPTY) {
      add_slider(board, first_piece(board, s, d), true);
      continue;
    }
    const int t = piece_type(code);
    const int c = piece_colour(code);
    if (t == PAWN) {
      // A Black pawn attacks downwards, a White pawn upwards.
      if ((c == BLACK && d <= 5) || (c == WHITE && d >= 6)) add_attacker(c, value[PAWN], s);
    } else if (t == KING) {
      add_attacker(c, value[KING], s);
    } else if (t == BISHOP || t == QUEEN) {
      add_attacker(c, value[t], s);
    }
  }

  const int8_t* jumps = knight_targets[sq];
  for (int i = 1; i <= jumps[0]; i++) {
    const int code = board[jumps[i]];
    if (piece_type(code) == KNIGHT) add_attacker(piece_colour(code), value[KNIGHT], jumps[i]);
  }

  for (int d : LINES) {
    if (steps_to_edge[sq][d] == 0) continue;
    const int s = sq + DIRECTION_STEP[d];
    const int code = board[s];
    if (piece_type(code) == KING) {
      add_attacker(piece_colour(code), value[KING], s);
    } else {
      add_slider(board, code != EMPTY ? s : first_piece(board, s, d), false);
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
      const int d = line_direction[sq][s];
      if (d >= 0) add_slider(board, first_piece(board, s, d), d >= 4);
    }

    next[turn]++;
    turn ^= 1;
  }

  if (turn == side) return gain >= beta ? beta : (alpha > gain ? alpha : gain);
  return gain > alpha ? (gain < beta ? gain : beta) : alpha;
}
