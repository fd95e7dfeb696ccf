// The weight vector of the learning form: its built-in values and layout, the truncation from
// the vector to the working weights, and the labels that set it.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/position.h"
#include "eval/eval.h"
#include "learn/learn_fixture.h"
#include "learn/weights.h"

namespace {

class weight_vector : public testing::Test {
 protected:
  // The vector, flags and working weights are globals, so without this a changed weight would leak
  // into the next test.
  void TearDown() override { restore_defaults(); }
};

TEST_F(weight_vector, fill_pars_gives_the_built_in_vector_and_flags) {
  restore_defaults();
  // Each expected entry is a multiple of ten and each flag 0 or 1, so a -7 that survives shows an
  // entry fill_pars did not write.
  for (int k = 0; k < SCORE_ENTRIES; k++) scores[k] = lscores[k] = -7;
  fill_pars();
  const std::vector<int> want = default_vector();
  for (int k = 0; k < SCORE_ENTRIES; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(scores[k], want[k]);
    EXPECT_EQ(lscores[k], k == 0 ? 0 : 1);
  }
  EXPECT_EQ(scores[0], 1000);   // PAWN_VALUE
  EXPECT_EQ(scores[1], 100000); // KING_VALUE comes second, though it is value[KING]
  EXPECT_EQ(scores[40], 360);   // BISHOP_MOBILITY last
}

TEST_F(weight_vector, table_layout) {
  EXPECT_EQ(table_entry(PAWN, 0, 0), 41);
  EXPECT_EQ(table_entry(PAWN, 0, 1), 42);
  // Entries run by piece, then stage, then square: 64 to a stage and 4 * 64 = 256 to a piece.
  // Knight, stage 2, square 27 is 41 + 256 + 128 + 27 = 452.
  EXPECT_EQ(table_entry(PAWN, 1, 0), 41 + 64);
  EXPECT_EQ(table_entry(KNIGHT, 0, 0), 41 + 256);
  EXPECT_EQ(table_entry(KING, 3, 63), SCORE_ENTRIES - 1);
  // A table entry reaches the working table of its piece, stage and Black-view index.
  scores[table_entry(KNIGHT, 2, 27)] = 1234;
  set_scores();
  EXPECT_EQ(proto_piece_sq[2][KNIGHT][27], 123);
  // ... and the stage-interpolated one: stage 8 is table 2 itself, stage 12 table 3.
  EXPECT_EQ(learn_stage_psq[8][KNIGHT][27], 123);
}

struct truncation_case {
  int entry;
  int working;
};

// The negative cases tell truncation from rounding down: -19 gives -1, not -2. Going back through
// fill_pars multiplies by ten, so 15 becomes 1 and then 10.
TEST_F(weight_vector, set_scores_truncates_towards_zero_and_fill_pars_loses_the_last_digit) {
  const truncation_case cases[] = {{15, 1},  {19, 1},   {10, 1},  {-19, -1}, {-10, -1},
                                   {-15, -1}, {9, 0},   {-9, 0},  {1, 0},    {0, 0},
                                   {1000, 100}, {-1001, -100}};
  const int table = table_entry(ROOK, 1, 5);
  for (const truncation_case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The same entry goes to three kinds of target, a plain weight, a piece value and a table
    // square, because set_scores must truncate alike for each.
    scores[6] = c.entry;      // DOUBLED_PAWN
    scores[1] = c.entry;      // KING_VALUE, value[KING]
    scores[table] = c.entry;
    set_scores();
    EXPECT_EQ(DOUBLED_PAWN, c.working);
    EXPECT_EQ(value[KING], c.working);
    EXPECT_EQ(proto_piece_sq[1][ROOK][5], c.working);
    fill_pars();
    EXPECT_EQ(scores[6], 10 * c.working);
    EXPECT_EQ(scores[table], 10 * c.working);
  }
}

TEST_F(weight_vector, a_label_stores_ten_times_its_value_and_the_working_weights_follow) {
  testing::internal::CaptureStdout();
  // The fraction is dropped before the multiplication: 470.9 gives 470 and then 4700, where
  // multiplying first would give 4709. Likewise -3.7 gives -3 and then -30.
  EXPECT_TRUE(set_score_value("KNIGHT_VALUE", 470.9f));
  EXPECT_TRUE(set_score_value("DOUBLED_PAWN", -3.7f));
  EXPECT_TRUE(set_score_value("KING_ATTACKS", 20));
  EXPECT_TRUE(set_score_value("VAR2", 0.25f));
  EXPECT_TRUE(set_score_value("VERIFY_MARGIN", 250));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(scores[2], 4700);
  EXPECT_EQ(value[KNIGHT], 470);
  EXPECT_EQ(scores[6], -30);
  EXPECT_EQ(DOUBLED_PAWN, -3);
  EXPECT_EQ(scores[30], 200);
  EXPECT_EQ(KING_ATTACKS, 20);
  // Unlike the vector's weights, this one keeps its fraction.
  EXPECT_EQ(VAR2, 0.25f);
  EXPECT_EQ(VERIFY_MARGIN, 250);
  float x = 0;
  EXPECT_TRUE(get_score_value("KNIGHT_VALUE", &x));
  EXPECT_EQ(x, 470.0f);
  // restore_defaults writes only vector entries and flags before deriving weights, so these two
  // are set by hand.
  VAR2 = 7.5f;
  VERIFY_MARGIN = 200;
}

TEST_F(weight_vector, every_call_derives_the_working_weights_even_for_an_unknown_label) {
  // The built-in working value is 13, so the 25 expected below can only come from deriving the
  // weights during the refused call. The lower-case label is refused because matching minds case.
  scores[9] = 250;  // PAWN_ISLAND, changed in the vector only
  testing::internal::CaptureStdout();
  EXPECT_FALSE(set_score_value("pawn_island", 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Score label pawn_island is not found!\n");
  EXPECT_EQ(PAWN_ISLAND, 25);
}

TEST_F(weight_vector, console_labels_are_not_labels_of_this_form) {
  for (const char* label : {"PRUNE2", "MINOR_OUTPOST", "NO_QCHECKS", "TRADES"}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(set_score_value(label, 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Score label ") + label + " is not found!\n");
  }
}

TEST_F(weight_vector, values_whose_tenfold_would_not_fit_are_refused) {
  // 3e8 itself fits a 32-bit int, but its tenfold, 3e9, is above 2147483647. NaN needs its own
  // case because it compares false with any bound.
  const float bad[] = {3e8f, -3e8f, 1e30f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()};
  for (const char* label : {"KNIGHT_VALUE", "DOUBLED_PAWN", "OUTPOST_7"}) {
    const int k = score_key_index(label);
    ASSERT_GE(k, 0);
    const int before = scores[k];
    for (float x : bad) {
      SCOPED_TRACE(std::string(label) + " " + std::to_string(x));
      testing::internal::CaptureStdout();
      EXPECT_FALSE(set_score_value(label, x));
      const std::string out = testing::internal::GetCapturedStdout();
      // rfind with position 0 matches only at the start, so the printed form of the value is left
      // open.
      EXPECT_EQ(out.rfind(std::string("Score label ") + label + ": value ", 0), 0u) << out;
      EXPECT_EQ(scores[k], before);
    }
  }
  // A pawn is worth at least 1.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(set_score_value("PAWN_VALUE", 0));
  testing::internal::GetCapturedStdout();
  // The refused 0 must leave the old entry in place, not store a zero.
  EXPECT_EQ(scores[0], 1000);
}

}  // namespace
