// The static evaluation of a position, in 1/100 pawn from the side to move's view. Every term is
// summed from White's view; the pawn structure is cached per pawn key in the pawn table and
// finished scores per position key in the score table.
#include "eval/eval.h"

#include <cmath>
#include <cstdlib>

#include "board/bits.h"
#include "control/game_rec.h"
#include "search/tree.h"

namespace {

constexpr int WP = PAWN + 8;  // square codes of the pawns and rooks
constexpr int BP = PAWN;
constexpr int WR = ROOK + 8;
constexpr int BR = ROOK;

// Shelter factor sqrt(8.786 * defects + 1) for 0..6 missing shelter pawns.
const double shelter_factor[7] = {
    std::sqrt(8.786 * 0 + 1), std::sqrt(8.786 * 1 + 1), std::sqrt(8.786 * 2 + 1),
    std::sqrt(8.786 * 3 + 1), std::sqrt(8.786 * 4 + 1), std::sqrt(8.786 * 5 + 1),
    std::sqrt(8.786 * 6 + 1)};

// Per file (index f + 1, so the files beside a and h read as empty): the number of pawns of a
// colour on it and the lowest and highest rank among them.
struct file_pawns {
  int count[10];
  int low[10];   // 8 when none
  int high[10];  // -1 when none
};

void collect(const position& p, int colour, file_pawns* fp) {
  for (int i = 0; i < 10; i++) {
    fp->count[i] = 0;
    fp->low[i] = 8;
    fp->high[i] = -1;
  }
  const int n = p.plist[colour][PAWN][0];
  for (int i = 1; i <= n; i++) {
    const int q = p.plist[colour][PAWN][i];
    const int f = file_of(q) + 1;
    const int r = rank_of(q);
    fp->count[f]++;
    if (r < fp->low[f]) fp->low[f] = r;
    if (r > fp->high[f]) fp->high[f] = r;
  }
}

inline int clamp16(int v) { return v > 32767 ? 32767 : v < -32767 ? -32767 : v; }

// Rebuilds the pawn-table entry e for the pawns of p at game stage gs; returns the
// pawn-structure score from White's view, which is also stored in e.
int pawn_structure(const position& p, int gs, pawn_rec* e) {
  const int8_t* sq = p.sq;
  const int16_t* psq = stage_psq[gs][PAWN];
  file_pawns w, b;
  collect(p, WHITE, &w);
  collect(p, BLACK, &b);

  e->key = p.pcode;
  e->white_outposts = 0;
  e->black_outposts = 0;
  e->open_files = 0xff;
  e->white_half_open = 0xff;
  e->black_half_open = 0xff;
  e->white_passed = 0;
  e->black_passed = 0;
  int P = 0;

  // White pawns.
  int mask = 0;  // files of the advanced passed pawns met so far
  const int nw = p.plist[WHITE][PAWN][0];
  for (int i = 1; i <= nw; i++) {
    const int q = p.plist[WHITE][PAWN][i];
    const int f = file_of(q);
    const int r = rank_of(q);
    P += psq[whitef[q]];
    e->open_files &= ~(1 << f);
    e->white_half_open &= ~(1 << f);
    if (f < 7 && sq[q + 1] == WP) P += PAWN_DUO;
    for (int j = i + 1; j <= nw; j++) {
      if (file_of(p.plist[WHITE][PAWN][j]) == f) P -= DOUBLED_PAWN;
    }
    const bool supported = w.low[f] <= r || w.low[f + 2] <= r;
    const bool isolated = w.count[f] == 0 && w.count[f + 2] == 0;
    if (!supported) {
      P -= WEAK_PAWN;
      if ((f > 0 && r <= 5 && sq[q + 15] == BP) || (f < 7 && r <= 5 && sq[q + 17] == BP) ||
          (r < 7 && sq[q + 8] == BP)) {
        P -= BACKWARD_PAWN;
      }
    } else {
      e->black_half_open &= ~(1 << f);
    }
    if (isolated) P -= PAWN_ISLAND;
    if (b.high[f] <= r && b.high[f + 1] <= r && b.high[f + 2] <= r) {
      P += gs * ((r - 1) * PASSED_PAWN) / 4;
      e->white_passed |= 1 << f;
      if (gs <= 11 && ((f > 0 && r > 0 && sq[q - 9] == WP) || (f < 7 && r > 0 && sq[q - 7] == WP))) {
        P += (12 - gs) * ((r - 1) * PASSED_PAWN) / 4;
      }
      if (gs > 6 && r >= 5) {
        if (mask & ((1 << f) >> 1 | (1 << f) << 1)) P += (gs - 6) * CON_PASSED_PAWNS / 4;
        mask |= 1 << f;
      }
    }
  }

  // Black pawns: directions and signs exchanged, ranks counted from Black's side.
  mask = 0;
  const int nb = p.plist[BLACK][PAWN][0];
  for (int i = 1; i <= nb; i++) {
    const int q = p.plist[BLACK][PAWN][i];
    const int f = file_of(q);
    const int r = rank_of(q);
    const int rr = 7 - r;
    P -= psq[q];
    e->open_files &= ~(1 << f);
    e->black_half_open &= ~(1 << f);
    if (f < 7 && sq[q + 1] == BP) P -= PAWN_DUO;
    for (int j = i + 1; j <= nb; j++) {
      if (file_of(p.plist[BLACK][PAWN][j]) == f) P += DOUBLED_PAWN;
    }
    const bool supported = b.high[f] >= r || b.high[f + 2] >= r;
    const bool isolated = b.count[f] == 0 && b.count[f + 2] == 0;
    if (!supported) {
      P += WEAK_PAWN;
      if ((f > 0 && r >= 2 && sq[q - 17] == WP) || (f < 7 && r >= 2 && sq[q - 15] == WP) ||
          (r > 0 && sq[q - 8] == WP)) {
        P += BACKWARD_PAWN;
      }
    } else {
      e->white_half_open &= ~(1 << f);
    }
    if (isolated) P += PAWN_ISLAND;
    if (w.low[f] >= r && w.low[f + 1] >= r && w.low[f + 2] >= r) {
      P -= gs * ((rr - 1) * PASSED_PAWN) / 4;
      e->black_passed |= 1 << f;
      if (gs <= 11 && ((f > 0 && r < 7 && sq[q + 7] == BP) || (f < 7 && r < 7 && sq[q + 9] == BP))) {
        P -= (12 - gs) * ((rr - 1) * PASSED_PAWN) / 4;
      }
      if (gs > 6 && rr >= 5) {
        if (mask & ((1 << f) >> 1 | (1 << f) << 1)) P -= (gs - 6) * CON_PASSED_PAWNS / 4;
        mask |= 1 << f;
      }
    }
  }

  // Outpost squares: free of pawns, defended by an own pawn, and out of reach of every enemy
  // pawn; only against an opponent with more than four pawns.
  if (nb > 4) {
    for (int i = 0; i < 12; i++) {
      const int x = white_outpost[i];
      const int f = file_of(x);
      const int r = rank_of(x);
      if (piece_type(sq[x]) == PAWN) continue;
      if (sq[x - 9] != WP && sq[x - 7] != WP) continue;
      if (b.high[f] > r || b.high[f + 2] > r) continue;
      e->white_outposts |= bitmask[i];
    }
  }
  if (nw > 4) {
    for (int i = 0; i < 12; i++) {
      const int x = black_outpost[i];
      const int f = file_of(x);
      const int r = rank_of(x);
      if (piece_type(sq[x]) == PAWN) continue;
      if (sq[x + 7] != BP && sq[x + 9] != BP) continue;
      if (w.low[f] < r || w.low[f + 2] < r) continue;
      e->black_outposts |= bitmask[i];
    }
  }

  // A score beyond 16 bits (only with extreme weights) is held at the limit, so that the first
  // evaluation and every later hit agree.
  P = clamp16(P);
  e->score = static_cast<int16_t>(P);
  return P;
}

// Whether the lone enemy king on square k cannot catch the pawn of colour c on square q before
// it promotes, by the rule of the square: the king catches it when it stands no further from
// the promotion square than the pawn's moves to go, one further when the king moves first. (A
// double step matters only from the second rank, where the pawn earns no bonus.)
bool pawn_runs_free(const position& p, int c, int q, int k) {
  const int f = file_of(q);
  const int r = rank_of(q);
  const int n = c == WHITE ? 7 - r : r;    // moves to promotion
  const int promo = c == WHITE ? f + 56 : f;
  const int d = taxi_cab[k][promo];
  const int tempo = p.wtm != c ? 1 : 0;    // the king moves first
  return d > n + tempo;
}

// Side-to-move independent parts of the draw rule: whether colour c cannot win with what it has.
bool cannot_win(const position& p, int c) {
  if (p.plist[c][PAWN][0] || p.plist[c][ROOK][0] || p.plist[c][QUEEN][0]) return false;
  if (p.pieces[c] > 3) return false;
  return !(p.plist[c][BISHOP][0] && p.pieces[c] == 3);
}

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

// Attack count of colour a on the enemy king: a's knights, bishops, rooks and queens within
// king distance 3 of it (a queen twice; counted only when a has a queen), less the defender's
// own such pieces within distance 2 of its king. sets are the mobility sets of both colours,
// which hold every colour's pawns and pieces.
int attacker_count(const position& p, int a, const mobility_sets* sets) {
  const int d = a ^ 1;
  const int king = p.plist[d][KING][1];
  // A colour's pieces are the enemy set of the other colour; its pawns are its stops that are
  // not enemy pieces.
  const uint64_t a_pieces = sets[d].enemy & ~(sets[a].stops & ~sets[a].enemy) &
                            ~(uint64_t(1) << p.plist[a][KING][1]);
  const uint64_t d_pieces = sets[a].enemy & ~(sets[d].stops & ~sets[d].enemy) &
                            ~(uint64_t(1) << king);
  int count = 0;
  if (p.plist[a][QUEEN][0]) {
    count = count_squares(a_pieces & within_table[3][king]);
    for (int i = 1; i <= p.plist[a][QUEEN][0]; i++) {
      if (taxi_cab[p.plist[a][QUEEN][i]][king] <= 3) count++;
    }
  }
  return count - count_squares(d_pieces & within_table[2][king]);
}

inline bool boxed_in(int rook_file, int king_file) {
  return rook_file <= 4 ? rook_file <= 2 && king_file <= 2 && rook_file < king_file
                        : king_file > 4 && rook_file > king_file;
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
  for (int f = 0; f < 8; f++) {
    if (pe->white_passed & (1 << f)) {
      int r = 6;
      while (r >= 1 && sq[f + 8 * r] != WP) r--;
      if (r >= 1) {
        if (std::abs(f - file_of(bk)) > 3) S += (r - 1) * OUTSIDE_PASSED_PAWN * gs / 4;
        if (pieces[BLACK] == 1 && pawn_runs_free(*this, WHITE, f + 8 * r, bk)) {
          S += (r - 1) * FREE_PASSED_PAWN * gs / 4;
        }
      }
    }
    if (pe->black_passed & (1 << f)) {
      int r = 1;
      while (r <= 6 && sq[f + 8 * r] != BP) r++;
      if (r <= 6) {
        if (std::abs(f - file_of(wk)) > 3) S -= (6 - r) * OUTSIDE_PASSED_PAWN * gs / 4;
        if (pieces[WHITE] == 1 && pawn_runs_free(*this, BLACK, f + 8 * r, wk)) {
          S -= (6 - r) * FREE_PASSED_PAWN * gs / 4;
        }
      }
    }
  }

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
      const int f = file_of(s);
      v += stage_psq[gs][ROOK][s ^ flip];
      v += rook_mobility(s, m, kz) * ROOK_MOBILITY / 16;
      const bool pair = i == 1 && rooks >= 2 && file_of(plist[c][ROOK][2]) == f;
      if (pe->open_files & (1 << f)) {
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

  // 11. Bare minor pieces cannot win.
  if (W > 0 && cannot_win(*this, WHITE)) W = 0;
  if (W < 0 && cannot_win(*this, BLACK)) W = 0;

  // 12. Below full strength the score is blurred, the same way every time for one pawn
  // structure.
  const int skill = g ? g->skill : 100;
  if (skill <= 99) {
    const int blur = static_cast<int>((100.0 - skill) * 0.01 * W);
    W = static_cast<int>(static_cast<int64_t>(W) * skill / 100);
    for (int bit = 0; bit < 3; bit++) W += (pcode >> bit) & 1 ? -blur : blur;
    W = W > 9999 ? 9999 : W < -9999 ? -9999 : W;
  }

  // 13. A score of 0 is reserved.
  if (W == 0) W = 1;

  // 14. The score table keeps what fits its 16 bits.
  if (se && W >= -32767 && W <= 32767) {
    se->key = hcode;
    se->score = static_cast<int16_t>(W);
    se->king_attack[BLACK] = static_cast<int8_t>(king_attack[BLACK]);
    se->king_attack[WHITE] = static_cast<int8_t>(king_attack[WHITE]);
  }
  return wtm ? W : -W;
}
