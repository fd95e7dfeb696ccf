// Square-relation tables and the attack tests built on them. Most attack questions become one
// bit test in a table, followed by at most one walk along a line.
#include "board/position.h"

#include <cstdlib>

// Fills the board-geometry tables once and then answers attack questions from them.
// gen_check_table has to run before the other functions here, because they read its tables and
// these start zeroed. attacked takes each listed piece through a table bit first and calls a slide
// walk only for sliders that share a line with the square. The x-ray tests look up the direction
// from one square to another and hand it to xray_walk, which continues past the second square to
// the first piece beyond.
int taxi_cab[64][64];
uint64_t rook_check_table[64];
uint64_t bishop_check_table[64];
uint64_t slide_check_table[64];
uint64_t check_table[64];
uint64_t knight_check_table[64];
uint64_t within_table[8][64];
// Indexes 0-3 are straight and 4-7 diagonal, and the x-ray tests rely on that split. Each entry
// equals file step + 8 * rank step of the two arrays below, e.g. index 5: -1 + 8 = 7.
const int DIRECTION_STEP[8] = {1, -1, 8, -8, 9, 7, -7, -9};
int8_t steps_to_edge[64][8];
// Index into DIRECTION_STEP that leads from the first square to the second, or -1 when they share
// no line or are the same square.
int8_t line_direction[64][64];
// Entry 0 holds the count, and the target squares follow from entry 1, eight at most.
int8_t knight_targets[64][9];
uint64_t ray_table[64][8];

namespace {

inline uint64_t bit(int square) { return uint64_t(1) << square; }

// The eight line directions of DIRECTION_STEP as file and rank steps.
const int DIRECTION_FILE[8] = {1, -1, 0, 0, 1, -1, 1, -1};
const int DIRECTION_RANK[8] = {0, 0, 1, -1, 1, 1, -1, -1};


}  // namespace

void gen_check_table() {
  for (int i = 0; i < 64; i++) {
    // The loops below only add bits, so the sets must start empty.
    rook_check_table[i] = bishop_check_table[i] = slide_check_table[i] = 0;
    check_table[i] = knight_check_table[i] = 0;
    for (int d = 0; d < 8; d++) within_table[d][i] = 0;
  }
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) {
      const int df = std::abs(file_of(i) - file_of(j));
      const int dr = std::abs(rank_of(i) - rank_of(j));
      // The larger of the two distances, so this counts king moves: squares 0 and 10 differ by 2
      // files and 1 rank, giving 2.
      taxi_cab[i][j] = df > dr ? df : dr;
      // A square at distance 2 enters sets 2 to 7; set 0 holds just the square itself.
      for (int d = taxi_cab[i][j]; d < 8; d++) within_table[d][i] |= bit(j);
      if (j != i && (df == 0 || dr == 0)) {
        rook_check_table[i] |= bit(j);
        slide_check_table[i] |= bit(j);
        check_table[i] |= bit(j);
      }
    }
  }
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) line_direction[i][j] = -1;
    for (int d = 0; d < 8; d++) {
      int f = file_of(i) + DIRECTION_FILE[d];
      int r = rank_of(i) + DIRECTION_RANK[d];
      int n = 0;
      ray_table[i][d] = 0;
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        line_direction[i][f + 8 * r] = static_cast<int8_t>(d);
        ray_table[i][d] |= bit(f + 8 * r);
        n++;
        f += DIRECTION_FILE[d];
        r += DIRECTION_RANK[d];
      }
      steps_to_edge[i][d] = static_cast<int8_t>(n);
    }
  }
  static const int diag[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  static const int jumps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                  {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
  for (int i = 0; i < 64; i++) {
    knight_targets[i][0] = 0;
    for (const auto& d : diag) {
      int f = file_of(i) + d[0];
      int r = rank_of(i) + d[1];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        const int j = f + 8 * r;
        bishop_check_table[i] |= bit(j);
        slide_check_table[i] |= bit(j);
        check_table[i] |= bit(j);
        f += d[0];
        r += d[1];
      }
    }
    for (const auto& d : jumps) {
      const int f = file_of(i) + d[0];
      const int r = rank_of(i) + d[1];
      if (f >= 0 && f < 8 && r >= 0 && r < 8) {
        knight_check_table[i] |= bit(f + 8 * r);
        knight_targets[i][++knight_targets[i][0]] = static_cast<int8_t>(f + 8 * r);
      }
    }
  }
}

int position::attacked(int square, int side) const {
  const int f = file_of(square);
  if (side == BLACK) {
    // A black pawn attacks downwards, so it is looked for one rank above. None can stand on the
    // last rank, which also keeps the index on the board.
    if (square < 48) {
      if (f != 0 && sq[square + 7] == PAWN) return 1;
      if (f != 7 && sq[square + 9] == PAWN) return 1;
    }
  } else if (square > 15) {
    if (f != 0 && sq[square - 9] == PAWN + 8) return 1;
    if (f != 7 && sq[square - 7] == PAWN + 8) return 1;
  }

  const uint64_t target = bit(square);
  const int8_t* list = plist[side][KNIGHT];
  for (int i = 1; i <= list[0]; i++) {
    if (knight_check_table[list[i]] & target) return 1;
  }
  list = plist[side][BISHOP];
  for (int i = 1; i <= list[0]; i++) {
    // The table bit must be tested first: the walk ends only on reaching the target, so it needs
    // two different squares on one diagonal.
    if ((bishop_check_table[list[i]] & target) && dia_slide_attack(list[i], square)) return 1;
  }
  list = plist[side][ROOK];
  for (int i = 1; i <= list[0]; i++) {
    if ((rook_check_table[list[i]] & target) && hor_slide_attack(list[i], square)) return 1;
  }
  list = plist[side][QUEEN];
  for (int i = 1; i <= list[0]; i++) {
    if ((bishop_check_table[list[i]] & target) && dia_slide_attack(list[i], square)) return 1;
    if ((rook_check_table[list[i]] & target) && hor_slide_attack(list[i], square)) return 1;
  }
  // Distance 1 means adjacent; the king's own square gives 0 and does not count as attacked.
  return taxi_cab[plist[side][KING][1]][square] == 1;
}

// Returns 1 when all squares strictly between the two are empty. They must differ and share a rank
// or file; what stands on either end is not examined.
int position::hor_slide_attack(int from, int target) const {
  int step;
  if (rank_of(from) == rank_of(target)) {
    step = target > from ? 1 : -1;
  } else {
    step = target > from ? 8 : -8;
  }
  for (int s = from + step; s != target; s += step) {
    if (sq[s] != EMPTY) return 0;
  }
  return 1;
}

int position::dia_slide_attack(int from, int target) const {
  // From 2 to 20 the target is higher in both rank and file, so the step is 8 + 1 = 9 and only
  // square 11 is tested.
  const int step = (target > from ? 8 : -8) + (file_of(target) > file_of(from) ? 1 : -1);
  for (int s = from + step; s != target; s += step) {
    if (sq[s] != EMPTY) return 0;
  }
  return 1;
}

// Walks from square towards through, then on beyond it; 1 when the first piece beyond is a
// slider of the kind that moves along this line and of the other colour than the piece on
// square. Directions and the number of steps to the board's edge come from tables, so that a
// walk never wraps.
namespace {

inline int xray_walk(const int8_t* board, int square, int through, int dir, int kind) {
  const int step = DIRECTION_STEP[dir];
  for (int s = square + step; s != through; s += step) {
    if (board[s] != EMPTY) return 0;
  }
  // The contents of through are never read, so the answer is the same whether or not the moving
  // piece has already left it.
  int s = through;
  for (int n = steps_to_edge[through][dir]; n > 0; n--) {
    s += step;
    const int code = board[s];
    if (code == EMPTY) continue;
    const int t = piece_type(code);
    if (t != kind && t != QUEEN) return 0;
    const int own = board[square];
    // With no piece on square there is no colour to compare, so a matching slider of either side
    // counts.
    return own == EMPTY || piece_colour(code) != piece_colour(own);
  }
  return 0;
}

}  // namespace

int position::hor_slide_attack_xray(int square, int through) const {
  const int dir = line_direction[square][through];
  if (dir < 0 || dir >= 4) return 0;
  return xray_walk(sq, square, through, dir, ROOK);
}

int position::dia_slide_attack_xray(int square, int through) const {
  const int dir = line_direction[square][through];
  // Also rejects -1, the value for squares without a common line.
  if (dir < 4) return 0;
  return xray_walk(sq, square, through, dir, BISHOP);
}
