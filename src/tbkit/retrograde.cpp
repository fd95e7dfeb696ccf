// Retrograde analysis of a king and one piece against a bare king.
//
// The analysis starts from the positions where the bare king is mated and walks backwards: a
// position of the strong side that has a move into a lost position is won one move later, and a
// position of the bare king is lost once every one of its moves leads to a won position. Taking
// the lost positions level by level makes each distance the shortest mate.
#include "tbkit/tbkit.h"

#include <cstdlib>
#include <vector>

namespace {

const int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int KNIGHT_JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// Marks a legal position whose value the analysis has not found yet.
constexpr int16_t UNSET = INT16_MIN;

int step(int square, int df, int dr) {
  int f = (square & 7) + df;
  int r = (square >> 3) + dr;
  return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : f + 8 * r;
}

bool adjacent(int a, int b) {
  return a != b && std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1;
}

// Directions of the sliders in KING_STEPS: rooks use 0..3, bishops 4..7, queens all.
int first_direction(int type) { return type == TB_BISHOP ? 4 : 0; }
int last_direction(int type) { return type == TB_ROOK ? 4 : 8; }

// The squares that a piece of type on from moves to when the two kings on k1 and k2 are the only
// other men; a move onto a king square is never counted. Moves are symmetric, so the same squares
// are the ones the piece can have come from. Returns their number.
int piece_targets(int type, int from, int k1, int k2, int* out) {
  int n = 0;
  if (type == TB_KNIGHT) {
    for (const auto& j : KNIGHT_JUMPS) {
      int to = step(from, j[0], j[1]);
      if (to >= 0 && to != k1 && to != k2) out[n++] = to;
    }
    return n;
  }
  for (int d = first_direction(type); d < last_direction(type); d++) {
    for (int to = step(from, KING_STEPS[d][0], KING_STEPS[d][1]); to >= 0 && to != k1 && to != k2;
         to = step(to, KING_STEPS[d][0], KING_STEPS[d][1]))
      out[n++] = to;
  }
  return n;
}

// Whether the piece of type on from attacks target, with blocker the only other man in the way.
bool piece_attacks(int type, int from, int target, int blocker) {
  if (type == TB_KNIGHT) {
    for (const auto& j : KNIGHT_JUMPS)
      if (step(from, j[0], j[1]) == target) return true;
    return false;
  }
  for (int d = first_direction(type); d < last_direction(type); d++) {
    for (int to = step(from, KING_STEPS[d][0], KING_STEPS[d][1]); to >= 0 && to != blocker;
         to = step(to, KING_STEPS[d][0], KING_STEPS[d][1]))
      if (to == target) return true;
  }
  return false;
}

int index_of(int strong_king, int weak_king, int piece) {
  return (strong_king * 64 + weak_king) * 64 + piece;
}

}  // namespace

void tb_build_one_piece(int piece, int16_t* values) {
  int16_t* strong = values;                     // strong side to move
  int16_t* weak = values + TB_ONE_PIECE_SIZE;  // bare king to move
  std::vector<uint8_t> moves_left(TB_ONE_PIECE_SIZE, 0);
  std::vector<int> lost, won, next_lost;

  for (int s = 0; s < 64; s++) {
    for (int w = 0; w < 64; w++) {
      for (int x = 0; x < 64; x++) {
        int i = index_of(s, w, x);
        if (s == w || s == x || w == x || adjacent(s, w)) {
          strong[i] = weak[i] = TB_NO_ANSWER;
          continue;
        }
        // With the strong side to move the bare king must not stand in check.
        strong[i] = piece_attacks(piece, x, w, s) ? int16_t(TB_NO_ANSWER) : UNSET;

        int legal = 0;
        bool takes_piece = false;
        for (const auto& k : KING_STEPS) {
          int to = step(w, k[0], k[1]);
          if (to < 0 || to == s || adjacent(to, s)) continue;
          if (to == x) {
            takes_piece = true;  // the piece is undefended: the king takes it and draws
            continue;
          }
          if (!piece_attacks(piece, x, to, s)) legal++;
        }
        if (takes_piece) {
          weak[i] = 0;
        } else if (legal == 0) {
          weak[i] = piece_attacks(piece, x, w, s) ? int16_t(-32766) : int16_t(0);
          if (weak[i] != 0) lost.push_back(i);
        } else {
          weak[i] = UNSET;
          moves_left[i] = uint8_t(legal);
        }
      }
    }
  }

  int targets[27];
  for (int m = 1; !lost.empty(); m++) {
    // Every strong move into a position lost after m - 1 moves wins in m moves.
    won.clear();
    for (int i : lost) {
      int s = i >> 12, w = (i >> 6) & 63, x = i & 63;
      for (const auto& k : KING_STEPS) {
        int from = step(s, k[0], k[1]);
        if (from < 0 || from == x || from == w) continue;
        int p = index_of(from, w, x);
        if (strong[p] == UNSET) {
          strong[p] = int16_t(32767 - m);
          won.push_back(p);
        }
      }
      int n = piece_targets(piece, x, s, w, targets);
      for (int t = 0; t < n; t++) {
        int p = index_of(s, w, targets[t]);
        if (strong[p] == UNSET) {
          strong[p] = int16_t(32767 - m);
          won.push_back(p);
        }
      }
    }
    // A bare-king position whose last move not yet known to lose leads into one of these is
    // lost after m moves.
    next_lost.clear();
    for (int p : won) {
      int s = p >> 12, w = (p >> 6) & 63, x = p & 63;
      for (const auto& k : KING_STEPS) {
        int from = step(w, k[0], k[1]);
        if (from < 0 || from == s || from == x) continue;
        int q = index_of(s, from, x);
        if (weak[q] == UNSET && --moves_left[q] == 0) {
          weak[q] = int16_t(-(32766 - m));
          next_lost.push_back(q);
        }
      }
    }
    lost.swap(next_lost);
  }

  for (int i = 0; i < 2 * TB_ONE_PIECE_SIZE; i++)
    if (values[i] == UNSET) values[i] = 0;
}
