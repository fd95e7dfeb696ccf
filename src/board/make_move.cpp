// Making a move on a copy of a position, with its legality test, and the mate and stalemate
// test. Nothing is unmade: a caller copies the position and discards the copy when the move
// turns out to be illegal.
#include "board/position.h"

#include "eval/values.h"
#include "search/tree.h"

// Castling rights that survive a move from or to each square. The set-up fills it; until then
// every right survives everywhere.
int castle_mask[64] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                       15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                       15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                       15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};

namespace {

inline uint64_t bit(int square) { return uint64_t(1) << square; }

inline void list_replace(int8_t* list, int from, int to) {
  for (int i = 1; i <= list[0]; i++) {
    if (list[i] == from) {
      list[i] = static_cast<int8_t>(to);
      return;
    }
  }
}

inline void list_remove(int8_t* list, int square) {
  for (int i = 1; i <= list[0]; i++) {
    if (list[i] == square) {
      list[i] = list[list[0]];
      list[0]--;
      return;
    }
  }
}

inline void raise_stage(int& gstage) {
  if (gstage < 12) gstage++;
}

}  // namespace

int position::exec_move(move m, int ply) {
  (void)ply;
  const int from = m.from;
  const int to = m.to;
  const int type = m.type;
  const int me = wtm;
  const int opp = me ^ 1;
  const int piece = sq[from];
  const int pt = piece_type(piece);
  // A move of no piece of the side to move (a stale hint or a garbled record) is refused.
  if (piece == EMPTY || piece_colour(piece) != me) return 0;
  take_current_values();

  sq[from] = EMPTY;

  if ((type & MOVE_CASTLE) && (to == G1 || to == C1 || to == G8 || to == C8)) {
    const int wing = file_of(to) == 6 ? 0 : 1;
    const int rook_from = castle_rook[wing][me];
    const int rook_to = wing == 0 ? to - 1 : to + 1;
    const int rook = ROOK + 8 * me;
    // Castling never gets a king out of check, and needs its rook on the square the set-up
    // recorded; a right is cleared as soon as that rook or the king moves.
    if (check || rook_from < 0 || rook_from > 63 || sq[rook_from] != rook) return 0;
    int lo, hi;
    if (wing == 0) {
      lo = from + 1 < rook_to ? from + 1 : rook_to;
      hi = rook_from - 1 > to ? rook_from - 1 : to;
    } else {
      lo = rook_from + 1 < to ? rook_from + 1 : to;
      hi = from - 1 > rook_to ? from - 1 : rook_to;
    }
    for (int s = lo; s <= hi; s++) {
      if (sq[s] != EMPTY && s != rook_from) return 0;
    }
    if (wing == 0) {
      for (int s = from + 1; s <= rook_to; s++) {
        if (attacked(s, opp)) return 0;
      }
    } else {
      for (int s = from - 1; s >= rook_to; s--) {
        if (attacked(s, opp)) return 0;
      }
    }
    sq[rook_to] = static_cast<int8_t>(rook);
    if (rook_from != rook_to) sq[rook_from] = EMPTY;
    hcode ^= hval[key_row(rook)][rook_from] ^ hval[key_row(rook)][rook_to];
    castled[me] = 1;
    list_replace(plist[me][ROOK], rook_from, rook_to);
  }

  list_replace(plist[me][pt], from, to);

  const int victim = sq[to];
  if (victim != EMPTY) {
    const int vt = piece_type(victim);
    const uint64_t k = hval[key_row(victim)][to];
    hcode ^= k;
    if (vt == PAWN) {
      pcode ^= k;
      if (opp == WHITE ? rank_of(to) <= 3 : rank_of(to) >= 4) raise_stage(gstage);
    } else {
      pieces[opp]--;
    }
    list_remove(plist[opp][vt], to);
    material += value[vt];
  }

  sq[to] = static_cast<int8_t>(piece);
  {
    const int row = key_row(piece);
    const uint64_t k = hval[row][from] ^ hval[row][to];
    hcode ^= k;
    if (pt == PAWN) {
      pcode ^= k;
      // A pawn arriving on the first rank of the other half has just crossed the middle.
      if (rank_of(to) == (me == WHITE ? 4 : 3)) raise_stage(gstage);
    }
  }

  if (type & MOVE_EP) {
    const int behind = me == WHITE ? to - 8 : to + 8;
    const int pawn = PAWN + 8 * opp;
    sq[behind] = EMPTY;
    const uint64_t k = hval[key_row(pawn)][behind];
    hcode ^= k;
    pcode ^= k;
    list_remove(plist[opp][PAWN], behind);
    material += value[PAWN];
    raise_stage(gstage);
  }

  if (!check) {
    const int king = plist[me][KING][1];
    if ((type & MOVE_EP) || pt == KING) {
      if (attacked(king, opp)) return 0;
    } else if (slide_check_table[from] & bit(king)) {
      if (rook_check_table[from] & bit(king)) {
        if (hor_slide_attack_xray(king, from)) return 0;
      } else if (dia_slide_attack_xray(king, from)) {
        return 0;
      }
    }
  }

  if (type & MOVE_PROMOTE) {
    const int pr = m.promote;
    int8_t* list = plist[me][pr];
    // A legal game never holds more pieces of one kind than a list; a move that would
    // overflow it is refused rather than written past the list.
    if (pr < KNIGHT || pr > QUEEN || list[0] >= PLIST_SQUARES) return 0;
    const int promoted = pr + 8 * me;
    const uint64_t k = hval[key_row(piece)][to];
    hcode ^= k ^ hval[key_row(promoted)][to];
    pcode ^= k;
    sq[to] = static_cast<int8_t>(promoted);
    list[0]++;
    list[list[0]] = static_cast<int8_t>(to);
    list_remove(plist[me][PAWN], to);
    material += value[pr] - value[PAWN];
    pieces[me]++;
  }

  wtm = opp;
  turn_material();
  hcode ^= side_flip_key() ^ castle_code[castle];
  hcode ^= ep_key(ep);

  ep = 0;
  if (type & MOVE_DOUBLE) {
    const int pawn = PAWN + 8 * opp;
    if ((file_of(to) > 0 && sq[to - 1] == pawn) || (file_of(to) < 7 && sq[to + 1] == pawn)) {
      ep = (from + to) / 2;
    }
  }

  fifty = (type & (MOVE_CAPTURE | MOVE_DOUBLE | MOVE_PAWN)) ? 0 : fifty + 1;
  castle &= castle_mask[from] & castle_mask[to];
  last = m;
  hcode ^= castle_code[castle];
  hcode ^= ep_key(ep);

  const int their_king = plist[opp][KING][1];
  const uint64_t kb = bit(their_king);
  const int t = piece_type(sq[to]);
  check = 0;
  if ((t == BISHOP || t == QUEEN) && (bishop_check_table[to] & kb)) {
    check = dia_slide_attack(to, their_king);
  } else if ((t == ROOK || t == QUEEN) && (rook_check_table[to] & kb)) {
    check = hor_slide_attack(to, their_king);
  } else if (t == PAWN) {
    const int left = me == WHITE ? to + 7 : to - 9;
    const int right = me == WHITE ? to + 9 : to - 7;
    if ((file_of(to) != 0 && their_king == left) || (file_of(to) != 7 && their_king == right)) {
      check = 1;
    }
  } else if (t == KNIGHT && (knight_check_table[to] & kb)) {
    check = 1;
  }
  if (!check && (slide_check_table[from] & kb)) {
    check = (rook_check_table[from] & kb) ? hor_slide_attack_xray(their_king, from)
                                          : dia_slide_attack_xray(their_king, from);
  }
  if (!check && (type & (MOVE_EP | MOVE_CASTLE))) check = attacked(their_king, me);

  CHECK(position_is_ok(*this));
  return 1;
}

int position::in_check_mate() {
  // The scores of the list are not used; the search record only feeds the generator.
  static tree_search scratch;
  move_list list;
  allmoves(&list, &scratch);
  for (int i = 0; i < list.count; i++) {
    position next = *this;
    if (next.exec_move(list.mv[i].m, 0)) return 0;
  }
  check = attacked(plist[wtm][KING][1], wtm ^ 1);
  return check ? 1 : 2;
}
