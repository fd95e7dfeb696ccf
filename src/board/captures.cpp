// Capture generation for the quiescence search: captures and queen promotions of the side to
// move, scored by their exchange value and kept only when they can reach the caller's threshold.
#include "board/position.h"
#include "eval/values.h"

// Bonus for taking a pawn that has advanced towards promotion (1/100 pawn): 15, 30, 45, 60 on its
// fourth to seventh rank as seen from its own side, and gstage * 35 more on the seventh rank
// once the game stage passes 9.
int advanced_pawn_bonus(const position& p, int to) {
  int r = rank_of(to);
  if (p.wtm == WHITE) {
    if (r > 4) return 0;
    return 75 - 15 * r + (r == 1 && p.gstage > 9 ? p.gstage * 35 : 0);
  }
  if (r < 3) return 0;
  return 15 * r - 30 + (r == 6 && p.gstage > 9 ? p.gstage * 35 : 0);
}

namespace {

bool enemy_on(const position& p, int square) {
  return p.sq[square] != EMPTY && piece_colour(p.sq[square]) != p.wtm;
}

}  // namespace

// Offers one capture or promotion. Returns 1, adding nothing, when the destination holds a
// king: the side not to move is in check and the position is illegal.
int position::add_capt(int from, int to, move_list* list, char type, int threshold) {
  int victim = piece_type(sq[to]);
  if (victim == KING) return 1;
  if (list->count >= MAX_MOVES) return 0;
  move_rec& e = list->mv[list->count];
  int y = static_cast<uint8_t>(type);
  if ((rank_of(to) == 0 || rank_of(to) == 7) && piece_type(sq[from]) == PAWN) {
    if (swap(to, *this, wtm, from) < 0) return 0;
    e.m = move(from, to, y | MOVE_PROMOTE, QUEEN);
    e.score = threshold + 900;
    list->count++;
    return 0;
  }
  int b = victim == PAWN ? advanced_pawn_bonus(*this, to) : 0;
  if (value[victim] + b < threshold) return 0;
  int score = b + swap(to, *this, wtm, from);
  if (score < threshold) return 0;
  e.m = move(from, to, y);
  e.score = score;
  list->count++;
  return 0;
}

int position::pawn_capts(move_list* list, int from, int threshold) {
  int f = file_of(from);
  if (wtm == WHITE) {
    if (from >= A8) return 0;
    if (f > 0 && enemy_on(*this, from + 7) && add_capt(from, from + 7, list, 0x11, threshold))
      return 1;
    if (f < 7 && enemy_on(*this, from + 9) && add_capt(from, from + 9, list, 0x11, threshold))
      return 1;
    if (rank_of(from) == 6 && sq[from + 8] == EMPTY)
      return add_capt(from, from + 8, list, 0x30, threshold);
  } else {
    if (from <= H1) return 0;
    if (f > 0 && enemy_on(*this, from - 9) && add_capt(from, from - 9, list, 0x11, threshold))
      return 1;
    if (f < 7 && enemy_on(*this, from - 7) && add_capt(from, from - 7, list, 0x11, threshold))
      return 1;
    if (rank_of(from) == 1 && sq[from - 8] == EMPTY)
      return add_capt(from, from - 8, list, 0x30, threshold);
  }
  return 0;
}

int position::knight_capts(move_list* list, int from, int threshold) {
  const int8_t* t = knight_targets[from];
  for (int i = 1; i <= t[0]; i++) {
    if (enemy_on(*this, t[i]) && add_capt(from, t[i], list, 0x01, threshold)) return 1;
  }
  return 0;
}

namespace {

// Walks one ray from a square in direction d (an index of DIRECTION_STEP) and returns the first
// occupied square, or -1 at the board's edge.
inline int first_piece(const position& p, int from, int d) {
  const int step = DIRECTION_STEP[d];
  int s = from;
  for (int n = steps_to_edge[from][d]; n > 0; n--) {
    s += step;
    if (p.sq[s] != EMPTY) return s;
  }
  return -1;
}

// The directions of each slider's captures, in generation order.
const int BISHOP_RAYS[4] = {4, 5, 6, 7};  // up-right, up-left, down-right, down-left
const int ROOK_RAYS[4] = {0, 1, 3, 2};    // right, left, down, up

}  // namespace

int position::bishop_capts(move_list* list, int from, int threshold) {
  for (int d : BISHOP_RAYS) {
    int to = first_piece(*this, from, d);
    if (to >= 0 && enemy_on(*this, to) && add_capt(from, to, list, 0x01, threshold)) return 1;
  }
  return 0;
}

int position::rook_capts(move_list* list, int from, int threshold) {
  for (int d : ROOK_RAYS) {
    int to = first_piece(*this, from, d);
    if (to >= 0 && enemy_on(*this, to) && add_capt(from, to, list, 0x01, threshold)) return 1;
  }
  return 0;
}

// Fills the list with the captures and queen promotions that reach threshold. Returns 1 when
// generation stopped at a possible capture of the enemy king, else 0.
int position::captures(move_list* list, int threshold) {
  list->count = 0;
  const int8_t* l;
  l = plist[wtm][PAWN];
  for (int i = 1; i <= l[0]; i++)
    if (pawn_capts(list, l[i], threshold)) return 1;
  l = plist[wtm][KNIGHT];
  for (int i = 1; i <= l[0]; i++)
    if (knight_capts(list, l[i], threshold)) return 1;
  l = plist[wtm][BISHOP];
  for (int i = 1; i <= l[0]; i++)
    if (bishop_capts(list, l[i], threshold)) return 1;
  l = plist[wtm][ROOK];
  for (int i = 1; i <= l[0]; i++)
    if (rook_capts(list, l[i], threshold)) return 1;
  l = plist[wtm][QUEEN];
  for (int i = 1; i <= l[0]; i++)
    if (bishop_capts(list, l[i], threshold) || rook_capts(list, l[i], threshold)) return 1;

  // King steps in generation order: {offset, file step}.
  static const int steps[8][2] = {{7, -1}, {8, 0}, {9, 1}, {-1, -1},
                                  {1, 1},  {-7, 1}, {-8, 0}, {-9, -1}};
  int k = plist[wtm][KING][1];
  for (const auto& s : steps) {
    int to = k + s[0];
    int f = file_of(k) + s[1];
    if (to < 0 || to > 63 || f < 0 || f > 7) continue;
    if (enemy_on(*this, to) && add_capt(k, to, list, 0x01, threshold)) return 1;
  }
  return 0;
}
