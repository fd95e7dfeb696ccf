// Mobility of knights, bishops and rooks: the squares a piece reaches, with extra credit for the
// enemy pieces it attacks, turned into a value by a fixed curve. On the side each function counts
// the examined squares next to the enemy king, for the king-safety term.
#include "eval/eval.h"

namespace {

inline int mobility_value(int n) { return n <= 15 ? mobility_transform[n] : n + 7; }

// Whether square k is attacked by a pawn of colour c (the piece's own pawns); squares on the
// first and last rank never are.
inline bool guarded(const int8_t* sq, int k, int c) {
  const int f = file_of(k);
  if (c == WHITE) {
    if (k < 16 || k > 55) return false;
    return (f > 0 && sq[k - 9] == PAWN + 8) || (f < 7 && sq[k - 7] == PAWN + 8);
  }
  if (k < 8 || k > 47) return false;
  return (f > 0 && sq[k + 7] == PAWN) || (f < 7 && sq[k + 9] == PAWN);
}

// Applies the square rule to square k of a ray for a slider of colour c; returns false when
// the ray ends there.
inline bool ray_square(const int8_t* sq, int k, int c, int enemy_king, int* king_zone, int* n) {
  const int p = sq[k];
  if (p != EMPTY && piece_type(p) == PAWN && piece_colour(p) == c) return false;
  if (taxi_cab[k][enemy_king] <= 1) (*king_zone)++;
  const bool enemy = p != EMPTY && piece_colour(p) != c;
  if (enemy && piece_type(p) == PAWN) {
    if (!guarded(sq, k, c)) (*n)++;
    return false;
  }
  if (!guarded(sq, k, c)) {
    (*n)++;
    if (enemy) *n += piece_type(p);
  }
  return !enemy;
}

// Follows the ray from square s in steps of (df, dr) to the board edge or to where the square
// rule ends it.
inline void ray(const int8_t* sq, int s, int df, int dr, int c, int enemy_king, int* king_zone,
                int* n) {
  int f = file_of(s) + df;
  int r = rank_of(s) + dr;
  while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
    if (!ray_square(sq, f + 8 * r, c, enemy_king, king_zone, n)) return;
    f += df;
    r += dr;
  }
}

}  // namespace

int position::knight_mobility(int square, int enemy_king, int* king_zone) {
  const int c = piece_colour(sq[square]);
  const int f = file_of(square);
  const int r = rank_of(square);
  int targets[8];
  int count = 0;
  if (f <= 5 && r <= 6) targets[count++] = square + 10;
  if (f <= 5 && r >= 1) targets[count++] = square - 6;
  if (f >= 2 && r <= 6) targets[count++] = square + 6;
  if (f >= 2 && r >= 1) targets[count++] = square - 10;
  if (f <= 6 && r <= 5) targets[count++] = square + 17;
  if (f >= 1 && r <= 5) targets[count++] = square + 15;
  if (f <= 6 && r >= 2) targets[count++] = square - 15;
  if (f >= 1 && r >= 2) targets[count++] = square - 17;
  int n = 0;
  for (int i = 0; i < count; i++) {
    const int k = targets[i];
    if (taxi_cab[k][enemy_king] <= 1) (*king_zone)++;
    if (guarded(sq, k, c)) continue;
    n++;
    const int p = sq[k];
    if (p != EMPTY && piece_colour(p) != c && piece_type(p) != PAWN) n += piece_type(p);
  }
  return mobility_value(n);
}

int position::bishop_mobility(int square, int enemy_king, int* king_zone) {
  const int c = piece_colour(sq[square]);
  int n = 0;
  ray(sq, square, 1, 1, c, enemy_king, king_zone, &n);
  ray(sq, square, -1, 1, c, enemy_king, king_zone, &n);
  ray(sq, square, 1, -1, c, enemy_king, king_zone, &n);
  ray(sq, square, -1, -1, c, enemy_king, king_zone, &n);
  return mobility_value(n);
}

// The rook looks along its whole file upwards and along its rank both ways, but only one square
// downwards.
int position::rook_mobility(int square, int enemy_king, int* king_zone) {
  const int c = piece_colour(sq[square]);
  int n = 0;
  ray(sq, square, 0, 1, c, enemy_king, king_zone, &n);
  ray(sq, square, 1, 0, c, enemy_king, king_zone, &n);
  ray(sq, square, -1, 0, c, enemy_king, king_zone, &n);
  if (rank_of(square) > 0) ray_square(sq, square - 8, c, enemy_king, king_zone, &n);
  return mobility_value(n);
}
