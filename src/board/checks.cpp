// Generation of captures and checking moves for the quiescence nodes that look at checks: every
// pseudo-legal move but castling is offered to add_cc, which keeps promotions, captures that
// reach the threshold, safe direct checks and discovered checks.
#include "board/position.h"
#include "eval/values.h"

namespace {

bool has(uint64_t set, int square) { return (set >> square) & 1; }

int sign(int x) { return (x > 0) - (x < 0); }

// Whether square s lies on the ray that starts at origin and passes through through.
bool on_ray(int origin, int through, int s) {
  int df1 = file_of(through) - file_of(origin), dr1 = rank_of(through) - rank_of(origin);
  int df2 = file_of(s) - file_of(origin), dr2 = rank_of(s) - rank_of(origin);
  return sign(df1) == sign(df2) && sign(dr1) == sign(dr2) && df1 * dr2 == df2 * dr1;
}

}  // namespace

void position::add_cc(int from, int to, move_list* list, char type, int threshold) {
  if (list->count >= MAX_MOVES) return;
  move_rec& e = list->mv[list->count];
  int y = static_cast<uint8_t>(type);
  int piece = piece_type(sq[from]);
  e.m = move(from, to, y);

  if (piece == PAWN && static_cast<unsigned>(to - 8) > 47) {
    e.m = move(from, to, y | MOVE_PROMOTE, QUEEN);
    e.score = threshold + 1000;
    list->count++;
    return;
  }

  int victim = piece_type(sq[to]);  // empty for a quiet move and for en passant
  int b = victim == PAWN ? advanced_pawn_bonus(*this, to) : 0;
  int k = plist[wtm ^ 1][KING][1];
  bool try_direct = true;
  if (y & MOVE_CAPTURE) {
    if (value[victim] + b >= threshold) {
      int s = swap(to, *this, wtm, from);
      if (b + s >= threshold) {
        e.score = b + s;
        list->count++;
        return;
      }
      try_direct = false;
    }
  }

  if (try_direct) {
    bool checks = false;
    switch (piece) {
      case PAWN:
        checks = has(bishop_check_table[to], k) &&
                 (wtm == WHITE ? (to == k - 9 || to == k - 7) : (to == k + 9 || to == k + 7));
        break;
      case KNIGHT:
        checks = has(knight_check_table[to], k);
        break;
      case BISHOP:
        checks = has(bishop_check_table[to], k) && dia_slide_attack(to, k);
        break;
      case ROOK:
        checks = has(rook_check_table[to], k) && hor_slide_attack(to, k);
        break;
      case QUEEN:
        checks = (has(bishop_check_table[to], k) && dia_slide_attack(to, k)) ||
                 (has(rook_check_table[to], k) && hor_slide_attack(to, k));
        break;
      default:
        break;
    }
    if (checks) {
      int s = swap(to, *this, wtm, from);
      if (s - value[victim] >= 0) {
        e.score = threshold + s - value[victim];
        list->count++;
        return;
      }
    }
  }

  // Discovered check: a slider of the mover behind the vacated square sees the enemy king. The
  // x-ray walk ignores the vacated square itself, so the board needs the move made only when
  // the destination lies on the walk's ray; otherwise this position gives the same answer.
  if (!has(slide_check_table[from], k)) return;
  const position* board = this;
  position after;
  if (on_ray(k, from, to)) {
    after = *this;
    after.sq[to] = sq[from];
    after.sq[from] = EMPTY;
    after.wtm ^= 1;
    board = &after;
  }
  bool discovered = has(rook_check_table[from], k) ? board->hor_slide_attack_xray(k, from)
                                                   : board->dia_slide_attack_xray(k, from);
  if (!discovered) return;
  e.score = threshold + value[victim] + b;
  list->count++;
}

namespace {

// Offers every move along one ray: quiet moves over empty squares, then a capture of the first
// piece when it is an enemy. df and dr are the file and rank steps.
void cc_ray(position& p, move_list* list, int from, int df, int dr, int threshold) {
  int f = file_of(from) + df;
  int r = rank_of(from) + dr;
  while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
    int s = f + 8 * r;
    if (p.sq[s] == EMPTY) {
      p.add_cc(from, s, list, 0x00, threshold);
    } else {
      if (piece_colour(p.sq[s]) != p.wtm) p.add_cc(from, s, list, 0x01, threshold);
      return;
    }
    f += df;
    r += dr;
  }
}

// Offers a pawn's diagonal step: a capture of an enemy piece, or en passant onto the ep square.
void pawn_cc_capture(position& p, move_list* list, int from, int to, int threshold) {
  if (p.sq[to] != EMPTY) {
    if (piece_colour(p.sq[to]) != p.wtm) p.add_cc(from, to, list, 0x11, threshold);
  } else if (p.ep != 0 && to == p.ep) {
    p.add_cc(from, to, list, 0x15, threshold);
  }
}

}  // namespace

void position::bishop_cc(move_list* list, int from, int threshold) {
  cc_ray(*this, list, from, 1, 1, threshold);
  cc_ray(*this, list, from, -1, 1, threshold);
  cc_ray(*this, list, from, 1, -1, threshold);
  cc_ray(*this, list, from, -1, -1, threshold);
}

void position::rook_cc(move_list* list, int from, int threshold) {
  cc_ray(*this, list, from, 1, 0, threshold);
  cc_ray(*this, list, from, -1, 0, threshold);
  cc_ray(*this, list, from, 0, -1, threshold);
  cc_ray(*this, list, from, 0, 1, threshold);
}

// Fills the list with promotions, captures that reach threshold, safe direct checks and
// discovered checks, in the move generator's order. No castling.
void position::cc_moves(move_list* list, int threshold) {
  list->count = 0;
  const int8_t* l = plist[wtm][PAWN];
  for (int i = 1; i <= l[0]; i++) {
    int s = l[i];
    int f = file_of(s);
    if (wtm == WHITE) {
      if (s >= A8) continue;
      if (sq[s + 8] == EMPTY) {
        add_cc(s, s + 8, list, 0x10, threshold);
        if (rank_of(s) == 1 && sq[s + 16] == EMPTY) add_cc(s, s + 16, list, 0x18, threshold);
      }
      if (f > 0) pawn_cc_capture(*this, list, s, s + 7, threshold);
      if (f < 7) pawn_cc_capture(*this, list, s, s + 9, threshold);
    } else {
      if (s <= H1) continue;
      if (sq[s - 8] == EMPTY) {
        add_cc(s, s - 8, list, 0x10, threshold);
        if (rank_of(s) == 6 && sq[s - 16] == EMPTY) add_cc(s, s - 16, list, 0x18, threshold);
      }
      if (f > 0) pawn_cc_capture(*this, list, s, s - 9, threshold);
      if (f < 7) pawn_cc_capture(*this, list, s, s - 7, threshold);
    }
  }

  // The eight jumps in generation order, each with the file and rank limits that keep it on the
  // board: {offset, lowest file, highest file, lowest rank, highest rank}.
  static const int jumps[8][5] = {
      {10, 0, 5, 0, 6},  {-6, 0, 5, 1, 7},  {6, 2, 7, 0, 6},   {-10, 2, 7, 1, 7},
      {17, 0, 6, 0, 5},  {15, 1, 7, 0, 5},  {-15, 0, 6, 2, 7}, {-17, 1, 7, 2, 7}};
  l = plist[wtm][KNIGHT];
  for (int i = 1; i <= l[0]; i++) {
    int s = l[i];
    int f = file_of(s);
    int r = rank_of(s);
    for (const auto& j : jumps) {
      if (f < j[1] || f > j[2] || r < j[3] || r > j[4]) continue;
      int to = s + j[0];
      if (sq[to] == EMPTY) {
        add_cc(s, to, list, 0x00, threshold);
      } else if (piece_colour(sq[to]) != wtm) {
        add_cc(s, to, list, 0x01, threshold);
      }
    }
  }

  l = plist[wtm][BISHOP];
  for (int i = 1; i <= l[0]; i++) bishop_cc(list, l[i], threshold);
  l = plist[wtm][ROOK];
  for (int i = 1; i <= l[0]; i++) rook_cc(list, l[i], threshold);
  l = plist[wtm][QUEEN];
  for (int i = 1; i <= l[0]; i++) {
    bishop_cc(list, l[i], threshold);
    rook_cc(list, l[i], threshold);
  }

  static const int steps[8][2] = {{7, -1}, {8, 0}, {9, 1}, {-1, -1},
                                  {1, 1},  {-7, 1}, {-8, 0}, {-9, -1}};
  int k = plist[wtm][KING][1];
  for (const auto& st : steps) {
    int to = k + st[0];
    int f = file_of(k) + st[1];
    if (to < 0 || to > 63 || f < 0 || f > 7) continue;
    if (sq[to] == EMPTY) {
      add_cc(k, to, list, 0x00, threshold);
    } else if (piece_colour(sq[to]) != wtm) {
      add_cc(k, to, list, 0x01, threshold);
    }
  }
}
