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
// Why square sets: the evaluation asks for mobility several times per node. With the squares
// that end a ray (own pawns and enemy pieces) in one set, each ray is one mask, one bit scan for
// the nearest stop and one cut of the mask; the counts are then two population counts of the
// squares seen, plus the type of an unguarded enemy piece at the end of each ray.
#include "eval/eval.h"

#include "board/bits.h"

namespace {

inline uint64_t bit(int square) { return uint64_t(1) << square; }

// [piece type] what an unguarded enemy piece adds beyond the 1 of its square.
constexpr int ENEMY_EXTRA[8] = {0, 0, KNIGHT, BISHOP, ROOK, QUEEN, KING, 0};

inline int mobility_value(int n) { return n <= 15 ? mobility_transform[n] : n + 7; }

// The squares a slider on s counts in direction D (an index of DIRECTION_STEP): those up to the
// first stop, with the stop itself when it is an enemy piece, whose extra value (when it is
// unguarded) is added to *extra.
template <int D>
inline uint64_t ray_seen(const int8_t* sq, int s, const mobility_sets& m, int* extra) {
  const uint64_t ray = ray_table[s][D];
  const uint64_t stops = ray & m.stops;
  if (!stops) return ray;
  uint64_t seen;
  int b;
  if (DIRECTION_STEP[D] > 0) {
    b = lowest_square(stops);
    seen = ray & (bit(b) - 1);
  } else {
    b = highest_square(stops);
    seen = ray & ~((uint64_t(2) << b) - 1);
  }
  if (m.enemy & bit(b)) {
    seen |= bit(b);
    if (!(m.guard & bit(b))) *extra += ENEMY_EXTRA[piece_type(sq[b])];
  }
  return seen;
}

// Counts the squares seen: the mobility value, with the king-zone squares added to *king_zone.
inline int count_seen(uint64_t seen, int extra, const mobility_sets& m, int* king_zone) {
  if (seen & m.near_king) *king_zone += count_squares(seen & m.near_king);
  return mobility_value(count_squares(seen & ~m.guard) + extra);
}

}  // namespace

namespace {

// The squares of colour c's pawns (pawns) and of all its pieces (all).
inline void piece_sets(const position& p, int c, uint64_t* pawns, uint64_t* all) {
  uint64_t pw = 0;
  for (int i = 1; i <= p.plist[c][PAWN][0]; i++) pw |= bit(p.plist[c][PAWN][i]);
  uint64_t pieces = 0;
  for (int t = KNIGHT; t <= KING; t++) {
    for (int i = 1; i <= p.plist[c][t][0]; i++) pieces |= bit(p.plist[c][t][i]);
  }
  *pawns = pw;
  *all = pw | pieces;
}

// The sets for colour c, given c's pawns, the enemy's pieces and the enemy king's square.
inline mobility_sets make_sets(int c, uint64_t pawns, uint64_t enemy, int enemy_king) {
  const uint64_t not_file_a = ~0x0101010101010101ULL;
  const uint64_t not_file_h = ~0x8080808080808080ULL;
  mobility_sets m;
  if (c == WHITE) {
    m.guard = (((pawns << 9) & not_file_a) | ((pawns << 7) & not_file_h)) & 0x00ffffffffff0000ULL;
  } else {
    m.guard = (((pawns >> 7) & not_file_a) | ((pawns >> 9) & not_file_h)) & 0x0000ffffffffff00ULL;
  }
  m.near_king = within_table[1][enemy_king];
  m.stops = pawns | enemy;
  m.enemy = enemy;
  return m;
}

}  // namespace

mobility_sets position::mobility_sets_for(int c, int enemy_king) const {
  uint64_t pawns, own, enemy_pawns, enemy;
  piece_sets(*this, c, &pawns, &own);
  piece_sets(*this, c ^ 1, &enemy_pawns, &enemy);
  return make_sets(c, pawns, enemy, enemy_king);
}

void position::mobility_sets_both(mobility_sets* m) const {
  uint64_t pawns[2], all[2];
  piece_sets(*this, BLACK, &pawns[BLACK], &all[BLACK]);
  piece_sets(*this, WHITE, &pawns[WHITE], &all[WHITE]);
  m[BLACK] = make_sets(BLACK, pawns[BLACK], all[WHITE], plist[WHITE][KING][1]);
  m[WHITE] = make_sets(WHITE, pawns[WHITE], all[BLACK], plist[BLACK][KING][1]);
}

int position::knight_mobility(int square, const mobility_sets& m, int* king_zone) const {
  const uint64_t targets = knight_check_table[square];
  int extra = 0;
  for (uint64_t e = targets & m.enemy & ~m.guard; e; e &= e - 1) {
    extra += ENEMY_EXTRA[piece_type(sq[lowest_square(e)])];
  }
  return count_seen(targets, extra, m, king_zone);
}

int position::bishop_mobility(int square, const mobility_sets& m, int* king_zone) const {
  int extra = 0;
  const uint64_t seen = ray_seen<4>(sq, square, m, &extra) | ray_seen<5>(sq, square, m, &extra) |
                        ray_seen<6>(sq, square, m, &extra) | ray_seen<7>(sq, square, m, &extra);
  return count_seen(seen, extra, m, king_zone);
}

// The rook looks along its whole file upwards and along its rank both ways, but only one square
// downwards.
int position::rook_mobility(int square, const mobility_sets& m, int* king_zone) const {
  int extra = 0;
  uint64_t seen = ray_seen<2>(sq, square, m, &extra) | ray_seen<0>(sq, square, m, &extra) |
                  ray_seen<1>(sq, square, m, &extra);
  if (square >= 8) {
    const uint64_t below = bit(square - 8);
    if (m.enemy & below) {
      seen |= below;
      if (!(m.guard & below)) extra += ENEMY_EXTRA[piece_type(sq[square - 8])];
    } else if (!(m.stops & below)) {
      seen |= below;
    }
  }
  return count_seen(seen, extra, m, king_zone);
}

int position::knight_mobility(int square, int enemy_king, int* king_zone) {
  return knight_mobility(square, mobility_sets_for(piece_colour(sq[square]), enemy_king),
                         king_zone);
}

int position::bishop_mobility(int square, int enemy_king, int* king_zone) {
  return bishop_mobility(square, mobility_sets_for(piece_colour(sq[square]), enemy_king),
                         king_zone);
}

int position::rook_mobility(int square, int enemy_king, int* king_zone) {
  return rook_mobility(square, mobility_sets_for(piece_colour(sq[square]), enemy_king), king_zone);
}
