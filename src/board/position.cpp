// The position's derived data: piece lists, piece counts, material and keys, computed from the
// board, and the consistency check that compares them with the incrementally kept ones.
#include "board/position.h"

#include <algorithm>

#include "eval/values.h"

const char name[8] = " PNBRQK";
const char bname[8] = " pnbrqk";

void position::gen_code() {
  hcode = 0;
  pcode = 0;
  material = 0;
  pieces[BLACK] = pieces[WHITE] = 0;
  for (int c = 0; c < 2; c++) {
    for (int t = 0; t < 7; t++) plist[c][t][0] = 0;
  }

  for (int s = 0; s < 64; s++) {
    const int code = sq[s];
    if (code == EMPTY) continue;
    const int c = piece_colour(code);
    const int t = piece_type(code);
    const uint64_t k = hval[key_row(code)][s];
    hcode ^= k;
    if (t == PAWN) pcode ^= k;
    material += c == wtm ? value[t] : -value[t];
    if (t > PAWN) pieces[c]++;
    // A list is full at PLIST_SQUARES; the set-up rejects boards that would overflow it, and
    // this guard keeps a caller that skips the set-up from writing into the next list.
    if (plist[c][t][0] < PLIST_SQUARES) {
      plist[c][t][0]++;
      plist[c][t][plist[c][t][0]] = static_cast<int8_t>(s);
    }
  }

  hcode ^= castle_code[castle & 15];
  hcode ^= side_key(wtm);
  hcode ^= ep_key(ep);
#ifdef CORVANE_CHECKS
  for (int t = 0; t < 7; t++) counted_value[t] = value[t];
  material_offset = 0;
#endif
}

namespace {

#ifdef CORVANE_CHECKS
// The board's material from the side to move's view, each piece at values[its type].
int board_material(const position& p, const int* values) {
  int m = 0;
  for (int s = 0; s < 64; s++) {
    const int code = p.sq[s];
    if (code == EMPTY) continue;
    m += piece_colour(code) == p.wtm ? values[piece_type(code)] : -values[piece_type(code)];
  }
  return m;
}
#endif

// Pawns standing on their own half: ranks 1..4 for White, 5..8 for Black.
int own_half_pawns(const position& p) {
  int n = 0;
  for (int s = 0; s < 64; s++) {
    if (p.sq[s] == PAWN + 8 && rank_of(s) <= 3) n++;
    if (p.sq[s] == PAWN && rank_of(s) >= 4) n++;
  }
  return n;
}

// Two lists hold the same squares, in any order.
bool same_squares(const int8_t* a, const int8_t* b) {
  if (a[0] != b[0] || a[0] < 0 || a[0] > PLIST_SQUARES) return false;
  uint64_t in_a = 0;
  uint64_t in_b = 0;
  for (int i = 1; i <= a[0]; i++) {
    if (a[i] < 0 || a[i] > 63 || b[i] < 0 || b[i] > 63) return false;
    in_a |= uint64_t(1) << a[i];
    in_b |= uint64_t(1) << b[i];
  }
  return in_a == in_b;
}

}  // namespace

#ifdef CORVANE_CHECKS
void position::take_current_values() {
  bool current = true;
  for (int t = 0; t < 7; t++) current = current && counted_value[t] == value[t];
  if (current) return;
  material_offset += board_material(*this, counted_value) - board_material(*this, value);
  for (int t = 0; t < 7; t++) counted_value[t] = value[t];
}
#endif

bool position_is_ok(const position& p) {
  for (int s = 0; s < 64; s++) {
    const int code = p.sq[s];
    if (code < 0 || code > 14 || (code & 7) == 7 || code == 8) return false;
  }
  if (p.wtm != WHITE && p.wtm != BLACK) return false;
  if (p.castle < 0 || p.castle > 15) return false;

  position r = p;
  r.gen_code();
  for (int c = 0; c < 2; c++) {
    for (int t = PAWN; t <= KING; t++) {
      if (!same_squares(p.plist[c][t], r.plist[c][t])) return false;
    }
    if (p.plist[c][KING][0] != 1) return false;
    if (p.pieces[c] != r.pieces[c]) return false;
  }
#ifdef CORVANE_CHECKS
  const int counted = board_material(p, p.counted_value) + p.material_offset;
#else
  const int counted = r.material;
#endif
  if (p.material != counted || p.hcode != r.hcode || p.pcode != r.pcode) return false;
  if (p.gstage != std::min(12, 16 - own_half_pawns(p))) return false;

  const int king = p.plist[p.wtm][KING][1];
  if (p.check != p.attacked(king, p.wtm ^ 1)) return false;
  // The side that has just moved may not be left in check.
  if (p.attacked(p.plist[p.wtm ^ 1][KING][1], p.wtm)) return false;

  if (p.ep) {
    // An en-passant square lies behind a pawn that has just made a double step, beside a pawn
    // of the side to move.
    const int behind = p.wtm == WHITE ? p.ep - 8 : p.ep + 8;
    const int enemy_pawn = p.wtm == WHITE ? PAWN : PAWN + 8;
    if (rank_of(p.ep) != (p.wtm == WHITE ? 5 : 2)) return false;
    if (p.sq[behind] != enemy_pawn || p.sq[p.ep] != EMPTY) return false;
  }
  return true;
}
