// Setting weights and settings by label.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "eval/eval.h"

namespace {

// Checks set_score_value by label: its return value (1 when taken, 0 when refused), its printed
// text, and the global variable behind the label. The integer table feeds one loop through
// default, truncation and restore, and the later tests cover float weights, unknown labels and
// refused values. The weights are globals shared by all the tests, and defaults are compared
// before anything is written, so a test that changes a weight must put it back.
template <class F>
std::string captured(F f) {
  // GoogleTest allows one stdout capture at a time, so f must not start another.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

struct label_case {
  const char* label;
  int* var;
  int fallback;  // its default, restored after the case
};

// Each fallback must equal the engine's built-in default, since the loop compares it before the
// first write. Piece values and prune scores point at single array elements.
const label_case INT_LABELS[] = {
    {"NO_ROOT_LMR_SCORE", &NO_ROOT_LMR_SCORE, 85}, {"VERIFY_MARGIN", &VERIFY_MARGIN, 200},
    {"NO_QCHECKS", &NO_QCHECKS, 600},              {"EXTEND_TIME_SCORE", &EXTEND_TIME_SCORE, 15},
    {"PAWN_VALUE", &value[PAWN], 100},             {"KING_VALUE", &value[KING], 10000},
    {"KNIGHT_VALUE", &value[KNIGHT], 458},         {"BISHOP_VALUE", &value[BISHOP], 489},
    {"ROOK_VALUE", &value[ROOK], 711},             {"QUEEN_VALUE", &value[QUEEN], 1498},
    {"DOUBLED_PAWN", &DOUBLED_PAWN, 3},            {"WEAK_PAWN", &WEAK_PAWN, 0},
    {"BACKWARD_PAWN", &BACKWARD_PAWN, 4},          {"PAWN_ISLAND", &PAWN_ISLAND, 13},
    {"PASSED_PAWN", &PASSED_PAWN, 11},             {"BISHOP_PAIR", &BISHOP_PAIR, 35},
    {"ROOK_CONN_OPEN", &ROOK_CONN_OPEN, 9},        {"ROOK_CONN_HALF_OPEN", &ROOK_CONN_HALF_OPEN, 9},
    {"CON_PASSED_PAWNS", &CON_PASSED_PAWNS, 185},  {"OUTSIDE_PASSED_PAWN", &OUTSIDE_PASSED_PAWN, 4},
    {"FREE_PASSED_PAWN", &FREE_PASSED_PAWN, 28},   {"CASTLED", &CASTLED, 9},
    {"TRADES", &TRADES, 100},                      {"NO_POSSIBLE_CASTLE", &NO_POSSIBLE_CASTLE, 6},
    {"ROOK_MOBILITY", &ROOK_MOBILITY, 15},         {"QUEEN_MOBILITY", &QUEEN_MOBILITY, 18},
    {"KNIGHT_MOBILITY", &KNIGHT_MOBILITY, 34},     {"BISHOP_MOBILITY", &BISHOP_MOBILITY, 36},
    {"PAWN_DUO", &PAWN_DUO, 9},                    {"BOXED_IN_ROOK", &BOXED_IN_ROOK, 45},
    {"MINOR_OUTPOST", &MINOR_OUTPOST, 11},         {"ROOK_OPEN_FILE", &ROOK_OPEN_FILE, 45},
    {"ROOK_HALF_OPEN_FILE", &ROOK_HALF_OPEN_FILE, 28}, {"SIDE_ON_MOVE", &SIDE_ON_MOVE, 11},
    {"PRUNE0", &prune_score[0], 850},              {"PRUNE1", &prune_score[1], 1500},
    {"PRUNE2", &prune_score[2], 2300},             {"PRUNE3", &prune_score[3], 2500},
};

TEST(weights, every_integer_label_has_its_default_and_is_set_truncated) {
  for (const label_case& c : INT_LABELS) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(*c.var, c.fallback);
    // A taken value prints nothing. The inner check runs while stdout is captured, so its failure
    // text would land in the captured string and fail the outer comparison too.
    EXPECT_EQ(captured([&] { EXPECT_EQ(set_score_value(c.label, 123.9f), 1); }), "");
    EXPECT_EQ(*c.var, 123);
    // PAWN_VALUE is left out because zero and negative pawn values are refused. For the others
    // -3.7 gives -3: truncation goes toward zero, where rounding down would give -4.
    if (std::string(c.label) != "PAWN_VALUE") {
      set_score_value(c.label, -3.7f);
      EXPECT_EQ(*c.var, -3);
    }
    set_score_value(c.label, static_cast<float>(c.fallback));
    EXPECT_EQ(*c.var, c.fallback);
  }
}

TEST(weights, float_labels_keep_their_fraction) {
  struct float_case { const char* label; float* var; float fallback; };
  const float_case cases[] = {
      {"VAR1", &VAR1, 0.0f}, {"VAR2", &VAR2, 7.5f}, {"VAR3", &VAR3, 20.1f}, {"VAR4", &VAR4, 2.685f}};
  for (const float_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FLOAT_EQ(*c.var, c.fallback);
    // 0.25 would become 0 if these labels went through the integer path.
    set_score_value(c.label, 0.25f);
    EXPECT_FLOAT_EQ(*c.var, 0.25f);
    set_score_value(c.label, c.fallback);
  }
}

TEST(weights, examples) {
  set_score_value("PAWN_VALUE", 100.9f);
  EXPECT_EQ(value[PAWN], 100);
  set_score_value("DOUBLED_PAWN", -3.7f);
  EXPECT_EQ(DOUBLED_PAWN, -3);
  // Puts back the default of 3. The pawn value needs no such step, as 100.9 truncated to its
  // default of 100.
  set_score_value("DOUBLED_PAWN", 3);
  set_score_value("PRUNE2", 1800);
  EXPECT_EQ(prune_score[2], 1800);
  set_score_value("PRUNE2", 2300);
  EXPECT_EQ(value[EMPTY], 0);
}

TEST(weights, unknown_labels_change_nothing) {
  // Matching is exact in case and spacing, and the label with percent signs must be echoed
  // literally, not read as a format.
  const char* labels[] = {"pawn_value", "PAWN_VALUE ", "", "KNIGHT_OUTPOST", "%s%n%s"};
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    EXPECT_EQ(captured([&] { EXPECT_EQ(set_score_value(label, 5), 0); }),
              std::string("Score label ") + label + " is not found!\n");
  }
  EXPECT_EQ(value[PAWN], 100);
}

TEST(weights, values_the_program_cannot_use_are_refused) {
  struct bad_case { const char* label; float x; int* var; };
  // 0.5 is above zero but truncates to 0, so it is refused as well. 3e9 does not fit a 32-bit int,
  // while -2e6 does and is still out of range.
  const bad_case cases[] = {
      {"PAWN_VALUE", 0.0f, &value[PAWN]},          {"PAWN_VALUE", -100.0f, &value[PAWN]},
      {"PAWN_VALUE", 0.5f, &value[PAWN]},          {"QUEEN_VALUE", 40000.0f, &value[QUEEN]},
      {"CASTLED", 3e9f, &CASTLED},                 {"CASTLED", -2e6f, &CASTLED},
      {"CASTLED", std::numeric_limits<float>::infinity(), &CASTLED},          {"PRUNE0", std::numeric_limits<float>::quiet_NaN(), &prune_score[0]},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.label);
    const int before = *c.var;
    const std::string out = captured([&] { EXPECT_EQ(set_score_value(c.label, c.x), 0); });
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(out.rfind(std::string("Score label ") + c.label + ": value ", 0), 0u) << out;
    EXPECT_NE(out.find("out of range"), std::string::npos) << out;
    EXPECT_EQ(*c.var, before);
  }
  // Other piece values may be zero or negative: nothing divides by them.
  set_score_value("KNIGHT_VALUE", 0);
  EXPECT_EQ(value[KNIGHT], 0);
  set_score_value("KNIGHT_VALUE", 458);
}

}  // namespace
