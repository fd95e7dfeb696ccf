// Mobility of knights, bishops and rooks: the squares a piece reaches, with extra credit for the
// enemy pieces it attacks, turned into a value by a fixed curve. On the side each function counts
// the examined squares next to the enemy king, for the king-safety term.
//
// The square rule, for a piece of colour c looking at square k:
// - an own pawn ends a slider's ray before k (nothing counted, not even the king zone);
// - k counts for the king zone when it lies next to the enemy king (or is its square);
// - k counts 1 unless one of c's pawns guards it, and an unguarded enemy piece other than a
//   pawn adds its type (knight 2 .. king 6);
// - an enemy piece ends the ray after k; empty squares and own pieces let it go on.
//
// Why the tables: the evaluation asks for mobility several times per node, so each square costs
// one load of the board, one bit test in each of two square sets and one table look-up, with
// no file or rank arithmetic. Piece codes are read relative to the mover: code ^ RELATIVE[c]
// puts the mover's pieces at 9..14 and the enemy's at 1..6 (empty reads 0 or 8).
#include "eval/eval.h"

namespace {

inline uint64_t bit(int square) { return uint64_t(1) << square; }

constexpr int RELATIVE[2] = {8, 0};  // [colour] XOR that turns a piece code relative
constexpr int OWN_PAWN = PAWN + 8;   // relative code of an own pawn

// [relative code] what an unguarded square counts for a slider: 1, plus the type for an enemy
// piece other than a pawn. An own pawn ends the ray first and never counts.
constexpr int SLIDER_CREDIT[16] = {1, 1, 3, 4, 5, 6, 7, 0, 1, 0, 1, 1, 1, 1, 1, 0};
// [relative code] the same for a knight, for which an own pawn is a square like any other.
constexpr int KNIGHT_CREDIT[16] = {1, 1, 3, 4, 5, 6, 7, 0, 1, 1, 1, 1, 1, 1, 1, 0};

inline int mobility_value(int n) { return n <= 15 ? mobility_transform[n] : n + 7; }

// Applies the square rule along direction d from square s for at most limit steps; adds the
// count to *n and the king-zone squares to *zone.
inline void ray(const int8_t* sq, int s, int d, int limit, int relative, uint64_t guard,
                uint64_t near_king, int* zone, int* n) {
  const int step = DIRECTION_STEP[d];
  int steps = steps_to_edge[s][d];
  if (steps > limit) steps = limit;
  for (int k = s + step; steps > 0; steps--, k += step) {
    const int code = sq[k] ^ relative;
    if (code == OWN_PAWN) return;
    *zone += static_cast<int>((near_king >> k) & 1);
    if (!((guard >> k) & 1)) *n += SLIDER_CREDIT[code];
    if (static_cast<unsigned>(code - 1) < 6u) return;  // an enemy piece
  }
}

}  // namespace

uint64_t position::pawn_guard(int c) const {
  uint64_t pawns = 0;
  for (int i = 1; i <= plist[c][PAWN][0]; i++) pawns |= bit(plist[c][PAWN][i]);
  const uint64_t not_file_a = ~0x0101010101010101ULL;
  const uint64_t not_file_h = ~0x8080808080808080ULL;
  if (c == WHITE) {
    return (((pawns << 9) & not_file_a) | ((pawns << 7) & not_file_h)) & 0x00ffffffffff0000ULL;
  }
  return (((pawns >> 7) & not_file_a) | ((pawns >> 9) & not_file_h)) & 0x0000ffffffffff00ULL;
}

int position::knight_mobility(int square, uint64_t guard, uint64_t near_king,
                              int* king_zone) const {
  const int relative = RELATIVE[piece_colour(sq[square])];
  const int8_t* t = knight_targets[square];
  int n = 0;
  int zone = 0;
  for (int i = 1; i <= t[0]; i++) {
    const int k = t[i];
    zone += static_cast<int>((near_king >> k) & 1);
    if (!((guard >> k) & 1)) n += KNIGHT_CREDIT[sq[k] ^ relative];
  }
  *king_zone += zone;
  return mobility_value(n);
}

int position::bishop_mobility(int square, uint64_t guard, uint64_t near_king,
                              int* king_zone) const {
  const int relative = RELATIVE[piece_colour(sq[square])];
  int n = 0;
  int zone = 0;
  for (int d = 4; d < 8; d++) ray(sq, square, d, 7, relative, guard, near_king, &zone, &n);
  *king_zone += zone;
  return mobility_value(n);
}

// The rook looks along its whole file upwards and along its rank both ways, but only one square
// downwards.
int position::rook_mobility(int square, uint64_t guard, uint64_t near_king,
                            int* king_zone) const {
  const int relative = RELATIVE[piece_colour(sq[square])];
  int n = 0;
  int zone = 0;
  ray(sq, square, 2, 7, relative, guard, near_king, &zone, &n);
  ray(sq, square, 0, 7, relative, guard, near_king, &zone, &n);
  ray(sq, square, 1, 7, relative, guard, near_king, &zone, &n);
  ray(sq, square, 3, 1, relative, guard, near_king, &zone, &n);
  *king_zone += zone;
  return mobility_value(n);
}

int position::knight_mobility(int square, int enemy_king, int* king_zone) {
  return knight_mobility(square, pawn_guard(piece_colour(sq[square])), near_king_table[enemy_king],
                         king_zone);
}

int position::bishop_mobility(int square, int enemy_king, int* king_zone) {
  return bishop_mobility(square, pawn_guard(piece_colour(sq[square])), near_king_table[enemy_king],
                         king_zone);
}

int position::rook_mobility(int square, int enemy_king, int* king_zone) {
  return rook_mobility(square, pawn_guard(piece_colour(sq[square])), near_king_table[enemy_king],
                       king_zone);
}
