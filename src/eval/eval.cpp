// The static evaluation of a position, in 1/100 pawn from the side to move's view. Every term is
// summed from White's view; the pawn structure is cached per pawn key in the pawn table and
// finished scores per position key in the score table.
#include "eval/eval.h"

#include <cmath>
#include <cstdlib>

#include "board/bits.h"
#include "eval/eval_terms.h"
#include "control/game_rec.h"
#include "search/tree.h"

namespace {

// Shelter factor sqrt(8.786 * defects + 1) for 0..6 missing shelter pawns.
const double shelter_factor[7] = {
    std::sqrt(8.786 * 0 + 1), std::sqrt(8.786 * 1 + 1), std::sqrt(8.786 * 2 + 1),
    std::sqrt(8.786 * 3 + 1), std::sqrt(8.786 * 4 + 1), std::sqrt(8.786 * 5 + 1),
    std::sqrt(8.786 * 6 + 1)};

// Shelter defects 0..6 of the king of colour c.
int shelter_defects(const position& p, int c) {
  const int k = p.plist[c][KING][1];
  const int f = file_of(k);
  const int r = rank_of(k);
  if (c == WHITE ? r >= 5 : r <= 2) return 6;
  const int up = c == WHITE ? 8 : -8;
  const int own = c == WHITE ? WP : BP;
  int d = 0;
  for (int ff = f - 1; ff <= f + 1; ff++) {
    if (ff < 0 || ff > 7) {
      d += 2;
    } else if (p.sq[k - f + ff + up] == own) {
    } else if (p.sq[k - f + ff + 2 * up] == own) {
      d += 1;
    } else {
      d += 2;
    }
  }
  return d;
}

// Castling term from White's view for the king of colour c (negative for White, positive for
// Black when that king has not castled).
int castling_term(const position& p, int c) {
  const int k = p.plist[c][KING][1];
  const int f = file_of(k);
  const int home = c == WHITE ? 0 : 56;
  const int rook = c == WHITE ? WR : BR;
  bool castled = false;
  if (k - f == home) {
    if (f >= 6) {
      castled = p.sq[home + 6] != rook && p.sq[home + 7] != rook;
    } else if (f <= 3) {
      castled = p.sq[home] != rook && p.sq[home + 1] != rook && p.sq[home + 2] != rook;
    }
  }
  if (castled) return 0;
  int t = CASTLED;
  const int rights = c == WHITE ? (WHITE_OO | WHITE_OOO) : (BLACK_OO | BLACK_OOO);
  if (!(p.castle & rights)) t += NO_POSSIBLE_CASTLE;
  return c == WHITE ? -t : t;
}

}  // namespace

int position::score_pos(game_rec* g) {
  // 1. A finished score of this very position.
  score_rec* se = score_table ? &score_table[hcode & (SCORE_SIZE - 1)] : nullptr;
  if (se && se->key == hcode) {
    king_attack[BLACK] = se->king_attack[BLACK];
    king_attack[WHITE] = se->king_attack[WHITE];
    if (g) g->ts.score_hash_hits++;
    return wtm ? se->score : -se->score;
  }

  const int gs = gstage < 0 ? 0 : gstage > 12 ? 12 : gstage;
  const int wk = plist[WHITE][KING][1];
  const int bk = plist[BLACK][KING][1];

  // 2. Material.
  int S = wtm ? material : -material;
  king_attack[BLACK] = 0;
  king_attack[WHITE] = 0;

  // 3-5. Pawn structure, from the pawn table or rebuilt.
  pawn_rec scratch;
  pawn_rec* pe = pawn_table ? &pawn_table[pcode & (PAWN_SIZE - 1)] : &scratch;
  int P;
  if (pawn_table && pe->key == pcode) {
    if (g) g->ts.pawn_hash_hits++;
    P = pe->score;
  } else {
    P = pawn_structure(*this, gs, pe);
  }

  // 6. Side to move.
  S += P;
  S += wtm ? (13 - gs) * SIDE_ON_MOVE / 11 : -((13 - gs) * SIDE_ON_MOVE / 11);

  // 7. Outside and free passed pawns.
  S += passed_pawn_extras(*this, gs, pe->white_passed, pe->black_passed);

  // 8. Kings.
  mobility_sets sets[2];  // [colour] pawns and pieces as square sets, for mobility and attackers
  mobility_sets_both(sets);
  int K;
  if (gs == 12) {
    K = piece_sq[3][KING][whitef[wk]] - piece_sq[3][KING][bk];
  } else {
    K = stage_psq[gs][KING][whitef[wk]] - stage_psq[gs][KING][bk];
    if (gs <= 9) {
      const int ct = castling_term(*this, WHITE) + castling_term(*this, BLACK);
      K += gs <= 6 ? ct : (10 - gs) * ct / 4;
      king_attack[BLACK] = attacker_count(*this, BLACK, sets);
      king_attack[WHITE] = attacker_count(*this, WHITE, sets);
    }
  }

  // 9. Pieces.
  int W = S + K;
  int zone[2] = {0, 0};  // [colour] examined squares next to the enemy king
  for (int c = BLACK; c <= WHITE; c++) {
    const int sign = c == WHITE ? 1 : -1;
    const int own_king = c == WHITE ? wk : bk;
    const int flip = c == WHITE ? 56 : 0;  // squares are read from Black's side
    const int ahead = c == WHITE ? 8 : -8;
    const int enemy_pawn = c == WHITE ? BP : WP;
    const unsigned outposts = c == WHITE ? pe->white_outposts : pe->black_outposts;
    const unsigned half_open = c == WHITE ? pe->white_half_open : pe->black_half_open;
    int* kz = &zone[c];
    const mobility_sets& m = sets[c];
    int v = 0;

    for (int i = 1; i <= plist[c][KNIGHT][0]; i++) {
      const int s = plist[c][KNIGHT][i];
      v += stage_psq[gs][KNIGHT][s ^ flip];
      v += knight_mobility(s, m, kz) * KNIGHT_MOBILITY / 16;
      if (outpost_trans[s ^ flip] & outposts) {
        v += MINOR_OUTPOST;
        if (sq[s + ahead] == enemy_pawn) v += MINOR_OUTPOST;
      }
    }
    for (int i = 1; i <= plist[c][BISHOP][0]; i++) {
      const int s = plist[c][BISHOP][i];
      v += stage_psq[gs][BISHOP][s ^ flip];
      if (i == 2) v += BISHOP_PAIR;
      v += bishop_mobility(s, m, kz) * BISHOP_MOBILITY / 16;
    }
    const int rooks = plist[c][ROOK][0];
    const bool boxable = gs <= 9 && rank_of(own_king) == (c == WHITE ? 0 : 7) &&
                         !(castle & (c == WHITE ? (WHITE_OO | WHITE_OOO) : (BLACK_OO | BLACK_OOO)));
    for (int i = 1; i <= rooks; i++) {
      const int s = plist[c][ROOK][i];
      v += stage_psq[gs][ROOK][s ^ flip];
      v += rook_mobility(s, m, kz) * ROOK_MOBILITY / 16;
      v += rook_file_terms(*this, c, i, s, pe->open_files, half_open, boxable, own_king);
    }
    for (int i = 1; i <= plist[c][QUEEN][0]; i++) {
      const int s = plist[c][QUEEN][i];
      v += stage_psq[gs][QUEEN][s ^ flip];
      v += (bishop_mobility(s, m, kz) + rook_mobility(s, m, kz)) *
           QUEEN_MOBILITY / 16;
    }
    W += sign * v;
  }

  // 10. King safety.
  if (gs <= 9) {
    int aw = king_attack[WHITE] + zone[WHITE];
    int ab = king_attack[BLACK] + zone[BLACK];
    aw = aw < 0 ? 0 : aw > 15 ? 15 : aw;
    ab = ab < 0 ? 0 : ab > 15 ? 15 : ab;
    const int ks = static_cast<int>(
        3.266 * (attack_scale[aw] * shelter_factor[shelter_defects(*this, BLACK)] -
                 attack_scale[ab] * shelter_factor[shelter_defects(*this, WHITE)]));
    W += gs <= 6 ? ks : (10 - gs) * ks / 4;
  }

  // 11-13. Bare minor pieces cannot win; below full strength the score is blurred, the same
  // way every time for one pawn structure; a score of 0 is reserved.
  W = finish_score(*this, W, g ? g->skill : 100);

  // 14. The score table keeps what fits its 16 bits.
  if (se && W >= -32767 && W <= 32767) {
    se->key = hcode;
    se->score = static_cast<int16_t>(W);
    se->king_attack[BLACK] = static_cast<int8_t>(king_attack[BLACK]);
    se->king_attack[WHITE] = static_cast<int8_t>(king_attack[WHITE]);
  }
  return wtm ? W : -W;
}

int position::score_pos(int alpha, int beta, game_rec* g) {
  (void)alpha, (void)beta;
  return score_pos(g);
}
