// Terms that the console form's and the learning form's evaluations share: the pawn-structure
// pass that fills a pawn-table entry, the passed-pawn extras, the draw rule, the boxed-in rook
// and the skill blur. Each form's own differences in them branch on learning_form.
#ifndef CORVANE_EVAL_EVAL_TERMS_H
#define CORVANE_EVAL_EVAL_TERMS_H

#include <cstdint>
#include <cstdlib>

#include "board/bits.h"
#include "board/form.h"
#include "board/position.h"
#include "eval/eval.h"

constexpr int WP = PAWN + 8;  // square codes of pawns, bishops and rooks
constexpr int BP = PAWN;
constexpr int WB = BISHOP + 8;
constexpr int BB = BISHOP;
constexpr int WR = ROOK + 8;
constexpr int BR = ROOK;

// The learning form's outpost squares by bit: White c5..f5 then c6..f6, Black c4..f4 then
// c3..f3.
extern const int learn_white_outpost[8];
extern const int learn_black_outpost[8];

// The learning form's game stage of a pawn structure: 16 less one for every pawn still on its
// own half of the board, at least 0 and at most 12.
int pawn_stage(const position& p);

// Rebuilds the pawn-table entry e for the pawns of p at game stage gs (the learning form also
// counts its shield defects and stores gs); returns the pawn-structure score from White's view,
// which is also stored in e.
int pawn_structure(const position& p, int gs, pawn_rec* e);

// Whether the lone enemy king on square k cannot catch the pawn of colour c on square q before
// it promotes, by the rule of the square: the king catches it when it stands no further from
// the promotion square than the pawn's moves to go, one further when the king moves first. (A
// double step matters only from the second rank, where the pawn earns no bonus.)
inline bool pawn_runs_free(const position& p, int c, int q, int k) {
  const int f = file_of(q);
  const int r = rank_of(q);
  const int n = c == WHITE ? 7 - r : r;    // moves to promotion
  const int promo = c == WHITE ? f + 56 : f;
  const int d = taxi_cab[k][promo];
  const int tempo = p.wtm != c ? 1 : 0;    // the king moves first
  return d > n + tempo;
}

// Outside and free passed pawns from White's view, at game stage gs, for the passed-pawn files
// of a pawn-table entry.
inline int passed_pawn_extras(const position& p, int gs, unsigned white_passed,
                              unsigned black_passed) {
  const int wk = p.plist[WHITE][KING][1];
  const int bk = p.plist[BLACK][KING][1];
  int S = 0;
  for (int f = 0; f < 8; f++) {
    if (white_passed & (1u << f)) {
      int r = 6;
      while (r >= 1 && p.sq[f + 8 * r] != WP) r--;
      if (r >= 1) {
        if (std::abs(f - file_of(bk)) > 3) S += (r - 1) * OUTSIDE_PASSED_PAWN * gs / 4;
        if (p.pieces[BLACK] == 1 && pawn_runs_free(p, WHITE, f + 8 * r, bk)) {
          S += (r - 1) * FREE_PASSED_PAWN * gs / 4;
        }
      }
    }
    if (black_passed & (1u << f)) {
      int r = 1;
      while (r <= 6 && p.sq[f + 8 * r] != BP) r++;
      if (r <= 6) {
        if (std::abs(f - file_of(wk)) > 3) S -= (6 - r) * OUTSIDE_PASSED_PAWN * gs / 4;
        if (p.pieces[WHITE] == 1 && pawn_runs_free(p, BLACK, f + 8 * r, wk)) {
          S -= (6 - r) * FREE_PASSED_PAWN * gs / 4;
        }
      }
    }
  }
  return S;
}

// Whether colour c cannot win with what it has: no pawn, rook or queen, and at most a king with
// one minor piece (the console form also counts two knights).
inline bool cannot_win(const position& p, int c) {
  if (p.plist[c][PAWN][0] || p.plist[c][ROOK][0] || p.plist[c][QUEEN][0]) return false;
  if constexpr (learning_form) {
    return p.pieces[c] <= 2;
  } else {
    if (p.pieces[c] > 3) return false;
    return !(p.plist[c][BISHOP][0] && p.pieces[c] == 3);
  }
}

// Attack count of colour a on the enemy king: a's knights, bishops, rooks and queens within
// king distance 3 of it (a queen twice; in the console form counted only when a has a queen),
// less the defender's
// own such pieces within distance 2 of its king. sets are the mobility sets of both colours,
// which hold every colour's pawns and pieces.
inline int attacker_count(const position& p, int a, const mobility_sets* sets) {
  const int d = a ^ 1;
  const int king = p.plist[d][KING][1];
  // A colour's pieces are the enemy set of the other colour; its pawns are its stops that are
  // not enemy pieces.
  const uint64_t a_pieces = sets[d].enemy & ~(sets[a].stops & ~sets[a].enemy) &
                            ~(uint64_t(1) << p.plist[a][KING][1]);
  const uint64_t d_pieces = sets[a].enemy & ~(sets[d].stops & ~sets[d].enemy) &
                            ~(uint64_t(1) << king);
  int count = 0;
  if (learning_form || p.plist[a][QUEEN][0]) {
    count = count_squares(a_pieces & within_table[3][king]);
    for (int i = 1; i <= p.plist[a][QUEEN][0]; i++) {
      if (taxi_cab[p.plist[a][QUEEN][i]][king] <= 3) count++;
    }
  }
  return count - count_squares(d_pieces & within_table[2][king]);
}

// A rook on rook_file shut in by its own king on king_file.
inline bool boxed_in(int rook_file, int king_file) {
  return rook_file <= 4 ? rook_file <= 2 && king_file <= 2 && rook_file < king_file
                        : king_file > 4 && rook_file > king_file;
}

// The file terms of colour c's rook number i, on square s, and the boxed-in rook: a rook on an
// open or half-open file (half_open: c's half-open files), more when the next rook shares the
// file; less when boxable (the king on its back rank, and in the console form unable to castle)
// and the rook is shut in on its first two ranks by its own king on square own_king.
inline int rook_file_terms(const position& p, int c, int i, int s, unsigned open_files,
                           unsigned half_open, bool boxable, int own_king) {
  const int f = file_of(s);
  const bool pair = i == 1 && p.plist[c][ROOK][0] >= 2 && file_of(p.plist[c][ROOK][2]) == f;
  int v = 0;
  if (open_files & (1 << f)) {
    v += ROOK_OPEN_FILE;
    if (pair) v += ROOK_CONN_OPEN;
  } else if (half_open & (1 << f)) {
    v += ROOK_HALF_OPEN_FILE;
    if (pair) v += ROOK_CONN_HALF_OPEN;
  }
  if (boxable) {
    const int rr = c == WHITE ? rank_of(s) : 7 - rank_of(s);
    if (rr <= 1 && boxed_in(f, file_of(own_king))) v -= BOXED_IN_ROOK;
  }
  return v;
}

// The draw rule, the skill blur (the same for one pawn structure every time) and the reserved
// score 0, applied to W from White's view.
inline int finish_score(const position& p, int W, int skill) {
  if (W > 0 && cannot_win(p, WHITE)) W = 0;
  if (W < 0 && cannot_win(p, BLACK)) W = 0;
  if (skill <= 99) {
    int blur;
    if constexpr (learning_form) {
      blur = static_cast<int>(W * (100.0 - skill) / 100.0);
    } else {
      blur = static_cast<int>((100.0 - skill) * 0.01 * W);
    }
    W = static_cast<int>(static_cast<int64_t>(W) * skill / 100);
    for (int bit = 0; bit < 3; bit++) W += (p.pcode >> bit) & 1 ? -blur : blur;
    W = W > 9999 ? 9999 : W < -9999 ? -9999 : W;
  }
  return W == 0 ? 1 : W;
}

#endif
