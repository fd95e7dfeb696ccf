// The pawn-structure pass of the evaluation: the score of one pawn structure and the file and
// square sets derived from it, kept per pawn key in the pawn table. The learning form also
// counts the weaknesses of each side's pawns per wing, for its king-shelter term.
#include "eval/eval_terms.h"

const int learn_white_outpost[8] = {34, 35, 36, 37, 42, 43, 44, 45};
const int learn_black_outpost[8] = {26, 27, 28, 29, 18, 19, 20, 21};

namespace {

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

// The pawn row of this form's piece-square values at game stage gs.
inline auto pawn_row(int gs) {
  if constexpr (learning_form) {
    return learn_stage_psq[gs][PAWN];
  } else {
    return stage_psq[gs][PAWN];
  }
}

// Shield defects of colour c on the three files from file first: 0 for a pawn on its second
// rank, 1 for one on its third, else 2.
int shield_defects(const position& p, int c, int first) {
  const int pawn = c == WHITE ? WP : BP;
  const int second = c == WHITE ? 8 : 48;
  const int third = c == WHITE ? 16 : 40;
  int d = 0;
  for (int f = first; f < first + 3; f++) {
    if (p.sq[second + f] == pawn) continue;
    d += p.sq[third + f] == pawn ? 1 : 2;
  }
  return d;
}

// Adds n weaknesses of a pawn on file f to its side's wing counters (king side e..h).
template <class E>
inline void add_defects(E* e, int c, int f, int n) {
  if constexpr (learning_form) {
    if (c == WHITE) {
      (f >= 4 ? e->white_king_side_defects : e->white_queen_side_defects) += n;
    } else {
      (f >= 4 ? e->black_king_side_defects : e->black_queen_side_defects) += n;
    }
  } else {
    (void)e, (void)c, (void)f, (void)n;
  }
}

}  // namespace

int pawn_stage(const position& p) {
  int stage = 16;
  for (int i = 1; i <= p.plist[WHITE][PAWN][0]; i++) {
    if (rank_of(p.plist[WHITE][PAWN][i]) <= 3) stage--;
  }
  for (int i = 1; i <= p.plist[BLACK][PAWN][0]; i++) {
    if (rank_of(p.plist[BLACK][PAWN][i]) >= 4) stage--;
  }
  return stage < 0 ? 0 : stage > 12 ? 12 : stage;
}

namespace {

// The pass itself, a template on the entry so that each form's entry type is checked with its
// own fields only.
template <class E>
int build_entry(const position& p, int gs, E* e) {
  const int8_t* sq = p.sq;
  const auto* psq = pawn_row(gs);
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
  if constexpr (learning_form) {
    e->white_king_side_defects = 0;
    e->white_queen_side_defects = 0;
    e->black_king_side_defects = 0;
    e->black_queen_side_defects = 0;
    e->stage = static_cast<uint8_t>(gs);
  }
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
      if (file_of(p.plist[WHITE][PAWN][j]) == f) {
        P -= DOUBLED_PAWN;
        add_defects(e, WHITE, f, 1);
      }
    }
    const bool supported = w.low[f] <= r || w.low[f + 2] <= r;
    const bool isolated = w.count[f] == 0 && w.count[f + 2] == 0;
    if (!supported) {
      P -= WEAK_PAWN;
      add_defects(e, WHITE, f, 1);
      if ((f > 0 && r <= 5 && sq[q + 15] == BP) || (f < 7 && r <= 5 && sq[q + 17] == BP) ||
          (r < 7 && sq[q + 8] == BP)) {
        P -= BACKWARD_PAWN;
        add_defects(e, WHITE, f, 1);
      }
    } else {
      e->black_half_open &= ~(1 << f);
    }
    if (isolated) {
      P -= PAWN_ISLAND;
      add_defects(e, WHITE, f, 1);
    }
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
      if (file_of(p.plist[BLACK][PAWN][j]) == f) {
        P += DOUBLED_PAWN;
        add_defects(e, BLACK, f, 1);
      }
    }
    const bool supported = b.high[f] >= r || b.high[f + 2] >= r;
    const bool isolated = b.count[f] == 0 && b.count[f + 2] == 0;
    if (!supported) {
      P += WEAK_PAWN;
      add_defects(e, BLACK, f, 1);
      if ((f > 0 && r >= 2 && sq[q - 17] == WP) || (f < 7 && r >= 2 && sq[q - 15] == WP) ||
          (r > 0 && sq[q - 8] == WP)) {
        P += BACKWARD_PAWN;
        add_defects(e, BLACK, f, 1);
      }
    } else {
      e->white_half_open &= ~(1 << f);
    }
    if (isolated) {
      P += PAWN_ISLAND;
      add_defects(e, BLACK, f, 1);
    }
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

  // The learning form's pawn shields, on the files beside and behind a castled king.
  if constexpr (learning_form) {
    if (gs <= 9) {
      e->white_king_side_defects += shield_defects(p, WHITE, 5);
      e->white_queen_side_defects += shield_defects(p, WHITE, 0);
      e->black_king_side_defects += shield_defects(p, BLACK, 5);
      e->black_queen_side_defects += shield_defects(p, BLACK, 0);
    }
  }

  // Outpost squares: free of pawns, defended by an own pawn, and out of reach of every enemy
  // pawn; only against an opponent with more than four pawns.
  const int* const white_squares = learning_form ? learn_white_outpost : white_outpost;
  const int* const black_squares = learning_form ? learn_black_outpost : black_outpost;
  constexpr int squares = learning_form ? 8 : 12;
  if (nb > 4) {
    for (int i = 0; i < squares; i++) {
      const int x = white_squares[i];
      const int f = file_of(x);
      const int r = rank_of(x);
      if (piece_type(sq[x]) == PAWN) continue;
      if (sq[x - 9] != WP && sq[x - 7] != WP) continue;
      if (b.high[f] > r || b.high[f + 2] > r) continue;
      e->white_outposts |= bitmask[i];
    }
  }
  if (nw > 4) {
    for (int i = 0; i < squares; i++) {
      const int x = black_squares[i];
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

}  // namespace

int pawn_structure(const position& p, int gs, pawn_rec* e) { return build_entry(p, gs, e); }
