// The learning form's static evaluation, in 1/100 pawn from the side to move's view. It shares
// the console form's pawn pass, passed-pawn extras, mobility, draw rule and blur, and differs in
// the rest: no score table; the game stage taken from the pawn structure; trapped bishops; the
// king's shelter judged by the pawn weaknesses on its wing; king attacks measured by the attacked
// squares around the king; knight outposts of their own; and an early return when the score lies
// far outside the search window. While the weight learner runs the pawn table is rebuilt at
// every call, so that every changed weight counts.
#include "eval/eval.h"

#include "board/bits.h"
#include "eval/eval_terms.h"
#include "control/game_rec.h"
#include "search/tree.h"

namespace {

constexpr int WN = KNIGHT + 8;
constexpr int BN = KNIGHT;
constexpr int WIDEST = 10000000;  // a window this wide never returns early

// The castling and pawn-shield term of the king of colour c, from White's view, at stage gs:
// a king on its wing behind no corner rook pays for the weaknesses of its wing's pawns, scaled by
// the enemy's pieces; a king in the centre or beside its corner rook pays for not castling.
int castle_shield(const position& p, const pawn_rec& e, int c, int gs) {
  const int k = p.plist[c][KING][1];
  const int f = file_of(k);
  const int base = c == WHITE ? 0 : 56;
  const int rook = c == WHITE ? WR : BR;
  const int enemy_pieces = p.pieces[c ^ 1];
  bool uncastled = false;
  int t = 0;
  if (f >= 6) {
    if (p.sq[base + 7] == rook) {
      uncastled = true;
    } else {
      const int d = c == WHITE ? e.white_king_side_defects : e.black_king_side_defects;
      t -= d * KING_SIDE_DEFECTS * enemy_pieces / 6;
    }
  } else if (f >= 4) {
    uncastled = true;
  } else if (p.sq[base] == rook || p.sq[base + 1] == rook) {
    uncastled = true;
  } else {
    const int d = c == WHITE ? e.white_queen_side_defects : e.black_queen_side_defects;
    t -= d * QUEEN_SIDE_DEFECTS * enemy_pieces / 6;
  }
  if (uncastled) {
    t -= CASTLED;
    const int rights = c == WHITE ? (WHITE_OO | WHITE_OOO) : (BLACK_OO | BLACK_OOO);
    if (gs <= 5 && !(p.castle & rights)) t -= NO_POSSIBLE_CASTLE;
  }
  return c == WHITE ? t : -t;
}

// Attacks of colour a on the squares next to the enemy king: per square, a's knights that reach
// it, and each of the eight lines from it whose first piece is one of a's pieces that attacks
// along that line (at distance one also a's king, or a pawn that captures towards the square).
// sets are the mobility sets of both colours.
int square_attacks(const position& p, int a, const mobility_sets* sets) {
  const int king = p.plist[a ^ 1][KING][1];
  const uint64_t occupied = sets[WHITE].enemy | sets[BLACK].enemy;
  const uint64_t mine = sets[a ^ 1].enemy;
  uint64_t knights = 0;
  for (int i = 1; i <= p.plist[a][KNIGHT][0]; i++) knights |= uint64_t(1) << p.plist[a][KNIGHT][i];
  const int pawn = a == WHITE ? WP : BP;
  int n = 0;
  for (uint64_t near = within_table[1][king] & ~(uint64_t(1) << king); near; near &= near - 1) {
    const int x = lowest_square(near);
    n += count_squares(knight_check_table[x] & knights);
    for (int d = 0; d < 8; d++) {
      const uint64_t blockers = ray_table[x][d] & occupied;
      if (!blockers) continue;
      const int b = DIRECTION_STEP[d] > 0 ? lowest_square(blockers) : highest_square(blockers);
      if (!(mine & (uint64_t(1) << b))) continue;
      const int t = piece_type(p.sq[b]);
      const bool straight = d < 4;
      if (t == QUEEN || (straight ? t == ROOK : t == BISHOP)) {
        n++;
      } else if (taxi_cab[x][b] == 1) {
        // A White pawn captures upwards onto x from below it (down-right, down-left of x), a
        // Black pawn downwards from above it (up-right, up-left).
        const bool captures = a == WHITE ? (d == 6 || d == 7) : (d == 4 || d == 5);
        if (t == KING || (p.sq[b] == pawn && captures)) n++;
      }
    }
  }
  return n;
}

// The attack count of colour a on the enemy king, widened by the attacked squares around it when
// a has a queen and already more than one attacker; 0..15.
int king_attack_count(const position& p, int a, const mobility_sets* sets) {
  int n = attacker_count(p, a, sets);
  if (n > 1 && p.plist[a][QUEEN][0]) {
    n += square_attacks(p, a, sets);
  } else if (n < 0) {
    n = 0;
  }
  return n > 15 ? 15 : n;
}

}  // namespace

int position::score_pos(game_rec* g) { return score_pos(-WIDEST, WIDEST, g); }

int position::score_pos(int alpha, int beta, game_rec* g) {
  const int wk = plist[WHITE][KING][1];
  const int bk = plist[BLACK][KING][1];

  // 1. Material.
  int S = wtm ? material : -material;

  // 2-5. Pawn structure and game stage, from the pawn table or rebuilt. An entry whose key is 0
  // is never taken: an empty entry carries no stage.
  pawn_rec scratch;
  pawn_rec* pe = pawn_table ? &pawn_table[pcode & (PAWN_SIZE - 1)] : &scratch;
  int P;
  int gs;
  if (pawn_table && pcode != 0 && pe->key == pcode && !(g && g->learning)) {
    if (g) g->ts.pawn_hash_hits++;
    P = pe->score;
    gs = pe->stage;
  } else {
    gs = pawn_stage(*this);
    P = pawn_structure(*this, gs, pe);
  }

  // 6. Side to move, outside and free passed pawns.
  S += P;
  S += wtm ? (13 - gs) * SIDE_ON_MOVE / 11 : -((13 - gs) * SIDE_ON_MOVE / 11);
  S += passed_pawn_extras(*this, gs, pe->white_passed, pe->black_passed);

  // 7. Bishops shut in on a7 or h7 (a2 or h2) count as pawns.
  if (sq[48] == WB && sq[41] == BP && sq[50] == BP) S += 100 - value[BISHOP];
  if (sq[55] == WB && sq[46] == BP && sq[53] == BP) S += 100 - value[BISHOP];
  if (sq[8] == BB && sq[17] == WP && sq[10] == WP) S += value[BISHOP] - 100;
  if (sq[15] == BB && sq[22] == WP && sq[13] == WP) S += value[BISHOP] - 100;

  // 8. Kings: piece-square values, castling and pawn shield.
  int K = learn_stage_psq[gs][KING][whitef[wk]] - learn_stage_psq[gs][KING][bk];
  if (gs <= 7) K += castle_shield(*this, *pe, WHITE, gs) + castle_shield(*this, *pe, BLACK, gs);

  // 9. King attacks.
  mobility_sets sets[2];  // [colour] pawns and pieces as square sets, for mobility and attacks
  mobility_sets_both(sets);
  king_attack[BLACK] = 0;
  king_attack[WHITE] = 0;
  if (gs <= 9) {
    const int ab = king_attack_count(*this, BLACK, sets);
    const int aw = king_attack_count(*this, WHITE, sets);
    int ks = (attack_scale[aw] - attack_scale[ab]) * KING_ATTACKS;
    if (gs > 5) ks = ks * (10 - gs) / 4;
    K += ks;
    king_attack[BLACK] = ab;
    king_attack[WHITE] = aw;
  }

  // 10. Far outside the window the piece terms cannot bring the score back.
  int W = S + K;
  const int skill = g ? g->skill : 100;
  {
    const int early = finish_score(*this, W, skill);
    const int v = wtm ? early : -early;
    if (v - EARLY_EXIT > beta || v + EARLY_EXIT < alpha) return v;
  }

  // 11-12. Pieces.
  int zone = 0;  // the king-zone count of the mobility functions, not used here
  for (int c = BLACK; c <= WHITE; c++) {
    const int sign = c == WHITE ? 1 : -1;
    const int own_king = c == WHITE ? wk : bk;
    const int flip = c == WHITE ? 56 : 0;  // squares are read from Black's side
    const unsigned half_open = c == WHITE ? pe->white_half_open : pe->black_half_open;
    const mobility_sets& m = sets[c];
    int v = 0;

    for (int i = 1; i <= plist[c][KNIGHT][0]; i++) {
      const int s = plist[c][KNIGHT][i];
      v += learn_stage_psq[gs][KNIGHT][s ^ flip];
      v += knight_mobility(s, m, &zone) * KNIGHT_MOBILITY / 16;
    }
    for (int i = 1; i <= plist[c][BISHOP][0]; i++) {
      const int s = plist[c][BISHOP][i];
      v += learn_stage_psq[gs][BISHOP][s ^ flip];
      if (i == 2) v += BISHOP_PAIR;
      v += bishop_mobility(s, m, &zone) * BISHOP_MOBILITY / 16;
    }

    // Knight outposts, and once more with an enemy pawn straight in front.
    const unsigned outposts = c == WHITE ? pe->white_outposts : pe->black_outposts;
    const int* const outpost_squares = c == WHITE ? learn_white_outpost : learn_black_outpost;
    const int knight = c == WHITE ? WN : BN;
    const int ahead = c == WHITE ? 8 : -8;
    const int enemy_pawn = c == WHITE ? BP : WP;
    for (unsigned bits = outposts; bits; bits &= bits - 1) {
      const int x = outpost_squares[lowest_square(bits)];
      if (sq[x] != knight) continue;
      v += KNIGHT_OUTPOST;
      if (sq[x + ahead] == enemy_pawn) v += KNIGHT_OUTPOST;
    }

    const int rooks = plist[c][ROOK][0];
    const bool boxable = gs <= 9 && rank_of(own_king) == (c == WHITE ? 0 : 7);
    for (int i = 1; i <= rooks; i++) {
      const int s = plist[c][ROOK][i];
      v += learn_stage_psq[gs][ROOK][s ^ flip];
      v += rook_mobility(s, m, &zone) * ROOK_MOBILITY / 16;
      v += rook_file_terms(*this, c, i, s, pe->open_files, half_open, boxable, own_king);
    }
    for (int i = 1; i <= plist[c][QUEEN][0]; i++) {
      const int s = plist[c][QUEEN][i];
      v += learn_stage_psq[gs][QUEEN][s ^ flip];
      v += (bishop_mobility(s, m, &zone) + rook_mobility(s, m, &zone)) * QUEEN_MOBILITY / 16;
    }
    W += sign * v;
  }

  // 13-14. Draw rule, blur, and the reserved 0.
  W = finish_score(*this, W, skill);
  return wtm ? W : -W;
}
