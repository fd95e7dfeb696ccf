// Every evaluation weight and the search settings that are set by label, with their defaults, and
// the one label table through which set_score_value reaches them. In the learning form the
// evaluation weights are set through the weight vector instead: a label of the vector stores ten
// times its value there, and the working weights are derived from the vector after every call.
#include "eval/eval.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/form.h"
#include "control/message_line.h"
#include "learn/weights.h"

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
  bool console_only; // a label of the console form only (the learning form sets the
                     // evaluation weights through its weight vector)
};

// The labels in the order they are compared.
const label_row LABELS[] = {
    {"NO_ROOT_LMR_SCORE", &NO_ROOT_LMR_SCORE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"VAR1", nullptr, &VAR1, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"VAR2", nullptr, &VAR2, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"VAR3", nullptr, &VAR3, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"VAR4", nullptr, &VAR4, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"VERIFY_MARGIN", &VERIFY_MARGIN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"NO_QCHECKS", &NO_QCHECKS, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"EXTEND_TIME_SCORE", &EXTEND_TIME_SCORE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, false},
    {"PAWN_VALUE", &value[PAWN], nullptr, 1.0f, PIECE_LIMIT, true},
    {"KING_VALUE", &value[KING], nullptr, -PIECE_LIMIT, PIECE_LIMIT, true},
    {"KNIGHT_VALUE", &value[KNIGHT], nullptr, -PIECE_LIMIT, PIECE_LIMIT, true},
    {"BISHOP_VALUE", &value[BISHOP], nullptr, -PIECE_LIMIT, PIECE_LIMIT, true},
    {"ROOK_VALUE", &value[ROOK], nullptr, -PIECE_LIMIT, PIECE_LIMIT, true},
    {"QUEEN_VALUE", &value[QUEEN], nullptr, -PIECE_LIMIT, PIECE_LIMIT, true},
    {"DOUBLED_PAWN", &DOUBLED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"WEAK_PAWN", &WEAK_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"BACKWARD_PAWN", &BACKWARD_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PAWN_ISLAND", &PAWN_ISLAND, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PASSED_PAWN", &PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"BISHOP_PAIR", &BISHOP_PAIR, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"ROOK_CONN_OPEN", &ROOK_CONN_OPEN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"ROOK_CONN_HALF_OPEN", &ROOK_CONN_HALF_OPEN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"CON_PASSED_PAWNS", &CON_PASSED_PAWNS, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"OUTSIDE_PASSED_PAWN", &OUTSIDE_PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"FREE_PASSED_PAWN", &FREE_PASSED_PAWN, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"CASTLED", &CASTLED, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"TRADES", &TRADES, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"NO_POSSIBLE_CASTLE", &NO_POSSIBLE_CASTLE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"ROOK_MOBILITY", &ROOK_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"QUEEN_MOBILITY", &QUEEN_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"KNIGHT_MOBILITY", &KNIGHT_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"BISHOP_MOBILITY", &BISHOP_MOBILITY, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PAWN_DUO", &PAWN_DUO, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"BOXED_IN_ROOK", &BOXED_IN_ROOK, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"MINOR_OUTPOST", &MINOR_OUTPOST, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"ROOK_OPEN_FILE", &ROOK_OPEN_FILE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"ROOK_HALF_OPEN_FILE", &ROOK_HALF_OPEN_FILE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"SIDE_ON_MOVE", &SIDE_ON_MOVE, nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PRUNE0", &prune_score[0], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PRUNE1", &prune_score[1], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PRUNE2", &prune_score[2], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
    {"PRUNE3", &prune_score[3], nullptr, -WEIGHT_LIMIT, WEIGHT_LIMIT, true},
};

// The row of label in the table of this form, or null.
const label_row* find_label(const char* label) {
  for (const label_row& row : LABELS) {
    if (learning_form && row.console_only) continue;
    if (std::strcmp(label, row.label) == 0) return &row;
  }
  return nullptr;
}

void print_out_of_range(const char* label, double x, float low, float high) {
  end_message_line();
  std::printf("Score label %s: value %.7g is out of range (%.7g to %.7g)!\n", label, x,
              static_cast<double>(low), static_cast<double>(high));
  std::fflush(stdout);
}

int set_label(const char* label, double x) {
  float low = 0, high = 0;
  if (!score_value_range(label, &low, &high)) {
    end_message_line();
    std::fputs("Score label ", stdout);
    std::fputs(label, stdout);
    std::fputs(" is not found!\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  if (!std::isfinite(x) || x < low || x > high) {
    print_out_of_range(label, x, low, high);
    return 0;
  }
  if (const label_row* row = find_label(label)) {
    if (row->float_var) {
      *row->float_var = static_cast<float>(x);
    } else {
      *row->int_var = static_cast<int>(x);
    }
  } else if constexpr (learning_form) {
    // A score key of the weight vector, whose range keeps ten times the value inside int.
    scores[score_key_index(label)] = static_cast<int>(x) * 10;
  }
  return 1;
}

}  // namespace

int get_score_value(const char* label, float* x) {
  if (const label_row* row = find_label(label)) {
    *x = row->float_var ? *row->float_var : static_cast<float>(*row->int_var);
    return 1;
  }
  if constexpr (learning_form) {
    const int k = score_key_index(label);
    if (k >= 0) {
      *x = static_cast<float>(*SCORE_KEYS[k].var);
      return 1;
    }
  }
  return 0;
}

int score_value_range(const char* label, float* low, float* high) {
  if (const label_row* row = find_label(label)) {
    *low = row->low;
    *high = row->high;
    return 1;
  }
  if constexpr (learning_form) {
    const int k = score_key_index(label);
    if (k >= 0) {
      *low = static_cast<float>(SCORE_KEYS[k].low);
      *high = static_cast<float>(SCORE_KEYS[k].high);
      return 1;
    }
  }
  return 0;
}

int set_score_value(const char* label, double x) {
  const int done = set_label(label, x);
  if constexpr (learning_form) set_scores();
  return done;
}
