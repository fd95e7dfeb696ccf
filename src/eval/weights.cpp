// Every evaluation weight and the search settings that are set by label, with their defaults, and
// the one label table through which set_score_value reaches them.
#include "eval/eval.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int NO_ROOT_LMR_SCORE = 85;
float VAR1 = 0.0f;
float VAR2 = 7.5f;
float VAR3 = 20.1f;
float VAR4 = 2.685f;
int VERIFY_MARGIN = 200;
int NO_QCHECKS = 600;
int EXTEND_TIME_SCORE = 15;
int DOUBLED_PAWN = 3;
int WEAK_PAWN = 0;
int BACKWARD_PAWN = 4;
int PAWN_ISLAND = 13;
int PASSED_PAWN = 11;
int BISHOP_PAIR = 35;
int ROOK_CONN_OPEN = 9;
int ROOK_CONN_HALF_OPEN = 9;
int CON_PASSED_PAWNS = 185;
int OUTSIDE_PASSED_PAWN = 4;
int FREE_PASSED_PAWN = 28;
int CASTLED = 9;
int TRADES = 100;
int NO_POSSIBLE_CASTLE = 6;
int ROOK_MOBILITY = 15;
int QUEEN_MOBILITY = 18;
int KNIGHT_MOBILITY = 34;
int BISHOP_MOBILITY = 36;
int PAWN_DUO = 9;
int BOXED_IN_ROOK = 45;
int MINOR_OUTPOST = 11;
int ROOK_OPEN_FILE = 45;
int ROOK_HALF_OPEN_FILE = 28;
int SIDE_ON_MOVE = 11;
int prune_score[4] = {850, 1500, 2300, 2500};

namespace {

// Bounds that keep every sum of the evaluation and the search inside int: weights and settings
// within +-WEIGHT_LIMIT, piece values within +-PIECE_LIMIT (they also fill 16-bit exchange
// records), and a pawn worth at least 1, since scores are shown in pawns.
constexpr float WEIGHT_LIMIT = 1000000.0f;
constexpr float PIECE_LIMIT = 30000.0f;

struct label_row {
  const char* label;
  int* int_var;      // the integer it sets, or null
  float* float_var;  // the float it sets, or null
  float low;         // smallest value accepted
  float high;        // largest value accepted
};

// The labels in the order they are compared.
const label_row LABELS[] = {
    {"NO_ROOT_LMR_SCORE", &NO_ROOT_LMR_SCORE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"VAR1", nullptr, &VAR1, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"VAR2", nullptr, &VAR2, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"VAR3", nullptr, &VAR3, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"VAR4", nullptr, &VAR4, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"VERIFY_MARGIN", &VERIFY_MARGIN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"NO_QCHECKS", &NO_QCHECKS, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"EXTEND_TIME_SCORE", &EXTEND_TIME_SCORE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PAWN_VALUE", &value[PAWN], nullptr, 1.0f, PIECE_LIMIT},
    {"KING_VALUE", &value[KING], nullptr, -PIECE_LIMIT, PIECE_LIMIT},
    {"KNIGHT_VALUE", &value[KNIGHT], nullptr, -PIECE_LIMIT, PIECE_LIMIT},
    {"BISHOP_VALUE", &value[BISHOP], nullptr, -PIECE_LIMIT, PIECE_LIMIT},
    {"ROOK_VALUE", &value[ROOK], nullptr, -PIECE_LIMIT, PIECE_LIMIT},
    {"QUEEN_VALUE", &value[QUEEN], nullptr, -PIECE_LIMIT, PIECE_LIMIT},
    {"DOUBLED_PAWN", &DOUBLED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"WEAK_PAWN", &WEAK_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BACKWARD_PAWN", &BACKWARD_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PAWN_ISLAND", &PAWN_ISLAND, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PASSED_PAWN", &PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BISHOP_PAIR", &BISHOP_PAIR, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_CONN_OPEN", &ROOK_CONN_OPEN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_CONN_HALF_OPEN", &ROOK_CONN_HALF_OPEN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"CON_PASSED_PAWNS", &CON_PASSED_PAWNS, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTSIDE_PASSED_PAWN", &OUTSIDE_PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"FREE_PASSED_PAWN", &FREE_PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"CASTLED", &CASTLED, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"TRADES", &TRADES, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"NO_POSSIBLE_CASTLE", &NO_POSSIBLE_CASTLE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_MOBILITY", &ROOK_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"QUEEN_MOBILITY", &QUEEN_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"KNIGHT_MOBILITY", &KNIGHT_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BISHOP_MOBILITY", &BISHOP_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PAWN_DUO", &PAWN_DUO, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BOXED_IN_ROOK", &BOXED_IN_ROOK, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"MINOR_OUTPOST", &MINOR_OUTPOST, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_OPEN_FILE", &ROOK_OPEN_FILE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_HALF_OPEN_FILE", &ROOK_HALF_OPEN_FILE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"SIDE_ON_MOVE", &SIDE_ON_MOVE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PRUNE0", &prune_score[0], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PRUNE1", &prune_score[1], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PRUNE2", &prune_score[2], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PRUNE3", &prune_score[3], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT},
};

}  // namespace

int get_score_value(const char* label, float* x) {
  for (const label_row& row : LABELS) {
    if (std::strcmp(label, row.label) != 0) continue;
    *x = row.float_var ? *row.float_var : static_cast<float>(*row.int_var);
    return 1;
  }
  return 0;
}

int set_score_value(const char* label, float x) {
  for (const label_row& row : LABELS) {
    if (std::strcmp(label, row.label) != 0) continue;
    if (!std::isfinite(x) || x < row.low || x > row.high) {
      std::printf("Score label %s: value %g is out of range (%g to %g)!\n", row.label,
                  static_cast<double>(x), static_cast<double>(row.low),
                  static_cast<double>(row.high));
      std::fflush(stdout);
      return 0;
    }
    if (row.float_var) {
      *row.float_var = x;
    } else {
      *row.int_var = static_cast<int>(x);
    }
    return 1;
  }
  std::fputs("Score label ", stdout);
  std::fputs(label, stdout);
  std::fputs(" is not found!\n", stdout);
  std::fflush(stdout);
  return 0;
}
