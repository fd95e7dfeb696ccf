// Generation of all moves of the side to move, each with its ordering score. Outside check the
// list is pseudo-legal; in check only legal moves enter it.
#include "board/position.h"

#include "eval/values.h"
#include "search/tree.h"

namespace {

inline uint64_t bit(int square) { return uint64_t(1) << square; }

enum : int {
  ORDER_HASH = 50000000,
  ORDER_PROMOTE = 20000000,
  ORDER_CAPTURE = 10000000,
  ORDER_CMOVE = 9000000,
  ORDER_REPLY = 8000000,
  ORDER_KILLER1 = 6000000,
  ORDER_KILLER2 = 4000000,
  ORDER_QUIET_LIMIT = 2000000,
};

// Under-promotions follow the queen promotion of the same pawn move, just below the band of
// the best captures.
const int UNDER_PROMOTION[3][2] = {
    {ROOK, ORDER_PROMOTE - 9000050},
    {BISHOP, ORDER_PROMOTE - 9000060},
    {KNIGHT, ORDER_PROMOTE - 9000070},
};

// Whether a line piece of the mover stands behind `from` as seen from the enemy king, with
// nothing else between: moving the piece on `from` to `to` uncovers a check. The board is
// changed for the test and restored.
int uncovers_check(position& p, int from, int to, int king) {
  if (!(slide_check_table[from] & bit(king))) return 0;
  const int8_t saved_from = p.sq[from];
  const int8_t saved_to = p.sq[to];
  p.sq[to] = saved_from;
  p.sq[from] = EMPTY;
  int found = 0;
  if (rook_check_table[from] & bit(king)) {
    found = p.hor_slide_attack_xray(king, from);
  } else if (bishop_check_table[from] & bit(king)) {
    found = p.dia_slide_attack_xray(king, from);
  }
  p.sq[from] = saved_from;
  p.sq[to] = saved_to;
  return found;
}

// The quiet move of `piece` from `from` to `to` attacks the enemy king on `king` directly.
int gives_direct_check(const position& p, int piece_kind, int to, int king) {
  const uint64_t kb = bit(king);
  switch (piece_kind) {
    case PAWN:
      if (!(bishop_check_table[to] & kb)) return 0;
      return p.wtm == WHITE ? (to == king - 9 || to == king - 7) : (to == king + 9 || to == king + 7);
    case KNIGHT:
      return (knight_check_table[to] & kb) != 0;
    case BISHOP:
      return (bishop_check_table[to] & kb) && p.dia_slide_attack(to, king);
    case ROOK:
      return (rook_check_table[to] & kb) && p.hor_slide_attack(to, king);
    case QUEEN:
      return ((bishop_check_table[to] & kb) && p.dia_slide_attack(to, king)) ||
             ((rook_check_table[to] & kb) && p.hor_slide_attack(to, king));
    default:
      return 0;
  }
}

}  // namespace

void position::add_move(int from, int to, move_list* list, char type, tree_search* ts) {
  const int n = list->count;
  // Legal positions stay far below the list's capacity; a set-up that would pass it loses the
  // surplus moves instead of writing past the list.
  if (n > MAX_MOVES - 4) return;
  const int y = static_cast<uint8_t>(type);
  move_rec* e = &list->mv[n];
  e->m = move(from, to, y, 0);
  const int piece = sq[from];
  const int pt = piece_type(piece);

  if (check) {
    const int king = plist[wtm][KING][1];
    const uint64_t kb = bit(king);
    if (!(check_table[to] & kb) &&
        !((knight_check_table[to] & kb) && piece_type(sq[to]) == KNIGHT) &&
        !(y & MOVE_EP) && pt != KING) {
      return;
    }
    position c = *this;
    const int opp = wtm ^ 1;
    if (y & MOVE_CAPTURE) {
      const int victim_square = (y & MOVE_EP) ? (wtm == WHITE ? to - 8 : to + 8) : to;
      int8_t* vl = c.plist[opp][piece_type(c.sq[victim_square])];
      for (int i = 1; i <= vl[0]; i++) {
        if (vl[i] == victim_square) {
          vl[i] = vl[vl[0]];
          vl[0]--;
          break;
        }
      }
      c.sq[victim_square] = EMPTY;
    }
    c.sq[to] = static_cast<int8_t>(piece);
    c.sq[from] = EMPTY;
    const int ksq = pt == KING ? to : king;
    if (c.attacked(ksq, opp)) return;
  }

  if (pt == PAWN && static_cast<unsigned>(to - 8) > 47u) {
    e->m.type = static_cast<uint8_t>(y | MOVE_PROMOTE);
    e->m.promote = QUEEN;
    e->score = e->m == hmove ? ORDER_HASH : ORDER_PROMOTE;
    for (int i = 0; i < 3; i++) {
      move_rec* u = &list->mv[n + 1 + i];
      u->m = e->m;
      u->m.promote = static_cast<int8_t>(UNDER_PROMOTION[i][0]);
      u->score = u->m == hmove ? ORDER_HASH : UNDER_PROMOTION[i][1];
    }
    list->count = n + 4;
    return;
  }

  int score;
  if (e->m == hmove) {
    score = ORDER_HASH;
  } else if (y & MOVE_CAPTURE) {
    const int victim = piece_type(sq[to]);
    const int v_victim = value[victim];
    const int v_attacker = value[pt];
    int bonus = 0;
    if (gstage > 9 && victim == PAWN && rank_of(to) == (wtm == WHITE ? 1 : 6)) {
      bonus = gstage * 35;
    }
    score = ORDER_CAPTURE + v_victim - v_attacker / 8;
    if (bonus + v_victim + 50 < v_attacker) {
      const int s = bonus + swap_board(to, sq, wtm, from);
      if (s < -50 && !uncovers_check(*this, from, to, plist[wtm ^ 1][KING][1])) score = 0;
    }
  } else if (e->m == rmove) {
    score = ORDER_REPLY;
  } else if (e->m == ts->killer1[wtm]) {
    score = ORDER_KILLER1;
  } else if (e->m == ts->killer2[wtm]) {
    score = ORDER_KILLER2;
  } else if (e->m == ts->killer3[wtm]) {
    score = ORDER_QUIET_LIMIT;
  } else {
    score = ts->history[from][to];
  }

  if (e->m == cmove) score += ORDER_CMOVE;

  if (!(y & MOVE_CAPTURE) && score < ORDER_QUIET_LIMIT) {
    const int king = plist[wtm ^ 1][KING][1];
    bool safe = false;
    bool exchanged = false;
    bool bonus = false;
    if (pieces[wtm ^ 1] <= 5 && pt == PAWN && static_cast<unsigned>(to - 16) > 31u) {
      safe = swap_board(to, sq, wtm, from) >= 0;
      exchanged = true;
      bonus = safe;
    }
    if (!bonus && gives_direct_check(*this, pt, to, king)) {
      if (!exchanged) safe = swap_board(to, sq, wtm, from) >= 0;
      bonus = safe;
    }
    if (!bonus) bonus = uncovers_check(*this, from, to, king);
    if (bonus) score = ORDER_QUIET_LIMIT;
  }

  e->score = score;
  list->count = n + 1;
}

namespace {

// What the scoring of a quiet move needs, read once per generation out of check: the moves
// with fixed ordering bands as codes, the history table and the enemy king.
struct quiet_scores {
  uint32_t hmove, rmove, cmove, killer1, killer2, killer3;
  const int (*history)[64];  // [from][to]
  int enemy_king;
};

inline quiet_scores quiet_scores_of(const position& p, const tree_search* ts) {
  quiet_scores q;
  q.hmove = p.hmove.code();
  q.rmove = p.rmove.code();
  q.cmove = p.cmove.code();
  q.killer1 = ts->killer1[p.wtm].code();
  q.killer2 = ts->killer2[p.wtm].code();
  q.killer3 = ts->killer3[p.wtm].code();
  q.history = ts->history;
  q.enemy_king = p.plist[p.wtm ^ 1][KING][1];
  return q;
}

// add_move for a quiet move of a knight, bishop, rook, queen or king (pt) out of check: the
// same entry and score, without the tests that cannot apply.
//
// Why a second path: most generated moves are quiet moves of pieces, and the general add_move
// is too large to be inlined into the generator loops; this path is, and it keeps the
// per-generation values in registers.
inline void add_quiet(position& p, const quiet_scores& q, int from, int to, int pt,
                      move_list* list) {
  const int n = list->count;
  if (n > MAX_MOVES - 4) return;
  move_rec* e = &list->mv[n];
  e->m = move(from, to, 0, 0);
  const uint32_t code = e->m.code();
  int score;
  if (code == q.hmove) {
    score = ORDER_HASH;
  } else if (code == q.rmove) {
    score = ORDER_REPLY;
  } else if (code == q.killer1) {
    score = ORDER_KILLER1;
  } else if (code == q.killer2) {
    score = ORDER_KILLER2;
  } else if (code == q.killer3) {
    score = ORDER_QUIET_LIMIT;
  } else {
    score = q.history[from][to];
  }
  if (code == q.cmove) score += ORDER_CMOVE;
  if (score < ORDER_QUIET_LIMIT) {
    bool bonus = false;
    if (gives_direct_check(p, pt, to, q.enemy_king)) bonus = swap_board(to, p.sq, p.wtm, from) >= 0;
    if (!bonus) bonus = uncovers_check(p, from, to, q.enemy_king);
    if (bonus) score = ORDER_QUIET_LIMIT;
  }
  e->score = score;
  list->count = n + 1;
}

}  // namespace

namespace {

// Directions (indexes of DIRECTION_STEP) in the order the moves of each slider are listed.
const int BISHOP_DIRECTIONS[4] = {4, 5, 6, 7};  // up-right, up-left, down-right, down-left
const int ROOK_DIRECTIONS[4] = {0, 1, 3, 2};    // right, left, down, up

// Every move of the slider on from along the four directions dirs, in that order: quiet moves
// up to the first piece, and its capture when it is an enemy's. q scores the quiet moves out of
// check; in check (q null) every move goes through add_move.
inline void slide(position& p, move_list* list, int from, const int* dirs, const quiet_scores* q,
                  tree_search* ts) {
  const int pt = piece_type(p.sq[from]);
  for (int i = 0; i < 4; i++) {
    const int step = DIRECTION_STEP[dirs[i]];
    int to = from;
    for (int n = steps_to_edge[from][dirs[i]]; n > 0; n--) {
      to += step;
      const int code = p.sq[to];
      if (code == EMPTY) {
        if (q) {
          add_quiet(p, *q, from, to, pt, list);
        } else {
          p.add_move(from, to, list, 0, ts);
        }
      } else {
        if (piece_colour(code) != p.wtm) p.add_move(from, to, list, MOVE_CAPTURE, ts);
        break;
      }
    }
  }
}

// A step of the piece pt to an empty square is a quiet move, to an enemy piece a capture, to an
// own piece none.
inline void step_to(position& p, int from, int to, int pt, move_list* list,
                    const quiet_scores* q, tree_search* ts) {
  const int code = p.sq[to];
  if (code == EMPTY) {
    if (q) {
      add_quiet(p, *q, from, to, pt, list);
    } else {
      p.add_move(from, to, list, 0, ts);
    }
  } else if (piece_colour(code) != p.wtm) {
    p.add_move(from, to, list, MOVE_CAPTURE, ts);
  }
}

}  // namespace

void position::bishop_moves(move_list* list, int from, tree_search* ts) {
  if (check) {
    slide(*this, list, from, BISHOP_DIRECTIONS, nullptr, ts);
  } else {
    const quiet_scores q = quiet_scores_of(*this, ts);
    slide(*this, list, from, BISHOP_DIRECTIONS, &q, ts);
  }
}

void position::rook_moves(move_list* list, int from, tree_search* ts) {
  if (check) {
    slide(*this, list, from, ROOK_DIRECTIONS, nullptr, ts);
  } else {
    const quiet_scores q = quiet_scores_of(*this, ts);
    slide(*this, list, from, ROOK_DIRECTIONS, &q, ts);
  }
}

void position::allmoves(move_list* list, tree_search* ts) {
  list->count = 0;
  const int me = wtm;
  quiet_scores scores;
  const quiet_scores* q = nullptr;
  if (!check) {
    scores = quiet_scores_of(*this, ts);
    q = &scores;
  }

  const int8_t* pawns = plist[me][PAWN];
  for (int i = 1; i <= pawns[0]; i++) {
    const int s = pawns[i];
    const int f = file_of(s);
    const int fwd = me == WHITE ? 8 : -8;
    const int start_rank = me == WHITE ? 1 : 6;
    if (sq[s + fwd] == EMPTY) {
      add_move(s, s + fwd, list, MOVE_PAWN, ts);
      if (rank_of(s) == start_rank && sq[s + 2 * fwd] == EMPTY) {
        add_move(s, s + 2 * fwd, list, MOVE_PAWN | MOVE_DOUBLE, ts);
      }
    }
    const int left = me == WHITE ? s + 7 : s - 9;
    const int right = me == WHITE ? s + 9 : s - 7;
    if (f != 0) {
      const int code = sq[left];
      if (code != EMPTY && piece_colour(code) != me) {
        add_move(s, left, list, MOVE_PAWN | MOVE_CAPTURE, ts);
      } else if (ep != 0 && left == ep) {
        add_move(s, left, list, MOVE_PAWN | MOVE_CAPTURE | MOVE_EP, ts);
      }
    }
    if (f != 7) {
      const int code = sq[right];
      if (code != EMPTY && piece_colour(code) != me) {
        add_move(s, right, list, MOVE_PAWN | MOVE_CAPTURE, ts);
      } else if (ep != 0 && right == ep) {
        add_move(s, right, list, MOVE_PAWN | MOVE_CAPTURE | MOVE_EP, ts);
      }
    }
  }

  const int8_t* knights = plist[me][KNIGHT];
  for (int i = 1; i <= knights[0]; i++) {
    const int s = knights[i];
    const int f = file_of(s);
    const int r = rank_of(s);
    if (f <= 5 && r <= 6) step_to(*this, s, s + 10, KNIGHT, list, q, ts);
    if (f <= 5 && r >= 1) step_to(*this, s, s - 6, KNIGHT, list, q, ts);
    if (f >= 2 && r <= 6) step_to(*this, s, s + 6, KNIGHT, list, q, ts);
    if (f >= 2 && r >= 1) step_to(*this, s, s - 10, KNIGHT, list, q, ts);
    if (f <= 6 && r <= 5) step_to(*this, s, s + 17, KNIGHT, list, q, ts);
    if (f >= 1 && r <= 5) step_to(*this, s, s + 15, KNIGHT, list, q, ts);
    if (f <= 6 && r >= 2) step_to(*this, s, s - 15, KNIGHT, list, q, ts);
    if (f >= 1 && r >= 2) step_to(*this, s, s - 17, KNIGHT, list, q, ts);
  }

  const int8_t* bishops = plist[me][BISHOP];
  for (int i = 1; i <= bishops[0]; i++) slide(*this, list, bishops[i], BISHOP_DIRECTIONS, q, ts);
  const int8_t* rooks = plist[me][ROOK];
  for (int i = 1; i <= rooks[0]; i++) slide(*this, list, rooks[i], ROOK_DIRECTIONS, q, ts);
  const int8_t* queens = plist[me][QUEEN];
  for (int i = 1; i <= queens[0]; i++) {
    slide(*this, list, queens[i], BISHOP_DIRECTIONS, q, ts);
    slide(*this, list, queens[i], ROOK_DIRECTIONS, q, ts);
  }

  const int k = plist[me][KING][1];
  const int kf = file_of(k);
  const int kr = rank_of(k);
  if (kf >= 1 && kr <= 6) step_to(*this, k, k + 7, KING, list, q, ts);
  if (kr <= 6) step_to(*this, k, k + 8, KING, list, q, ts);
  if (kf <= 6 && kr <= 6) step_to(*this, k, k + 9, KING, list, q, ts);
  if (kf >= 1) step_to(*this, k, k - 1, KING, list, q, ts);
  if (kf <= 6) step_to(*this, k, k + 1, KING, list, q, ts);
  if (kf <= 6 && kr >= 1) step_to(*this, k, k - 7, KING, list, q, ts);
  if (kr >= 1) step_to(*this, k, k - 8, KING, list, q, ts);
  if (kf >= 1 && kr >= 1) step_to(*this, k, k - 9, KING, list, q, ts);

  // Castling never gets a king out of check (the move is refused when made, too). The learning
  // form knows no Chess960 starts: it castles only from e1 and e8.
  const bool home = !learning_form || k == (me == WHITE ? E1 : E8);
  if (!check && home) {
    if (me == WHITE) {
      if (castle & WHITE_OO) add_move(k, G1, list, MOVE_CASTLE, ts);
      if (castle & WHITE_OOO) add_move(k, C1, list, MOVE_CASTLE, ts);
    } else {
      if (castle & BLACK_OO) add_move(k, G8, list, MOVE_CASTLE, ts);
      if (castle & BLACK_OOO) add_move(k, C8, list, MOVE_CASTLE, ts);
    }
  }
}
