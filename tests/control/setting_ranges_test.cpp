// The range of every numeric setting: each default lies inside it, the parameter file keeps each
// ranged key to it at both ends, and the hash budget is held to its maximum with a line from every
// door. Built into the tests of both forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/form.h"
#include "control/control.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "search/hash.h"

namespace {

// The current value of a numeric parameter-file key.
double key_value(const std::string& key) {
  if (key == "NULL_MOVE") return NULL_MOVE;
  if (key == "VERIFY_MARGIN") return VERIFY_MARGIN;
  if (key == "NO_ROOT_LMR_SCORE") return NO_ROOT_LMR_SCORE;
  if (key == "EXTEND_TIME_SCORE") return EXTEND_TIME_SCORE;
  if (key == "EGTB_CACHE_SIZE") return CACHE_SIZE;
  if (key == "LOG") return logging;
  if (key == "GAMBIT_SCORE") return GAMBIT_SCORE;
  if (key == "MAX_LOGS") return MAX_LOGS;
  if (key == "HASH") return HASH_SIZE;
  if (key == "XBOARD") return xboard;
  if (key == "CHESS_SKILL") return CHESS_SKILL;
  if (key == "TD_ALPHA") return TD_ALPHA;
  if (key == "TD_LAMBDA") return TD_LAMBDA;
  if (key == "BOOK_LEARNING") return BOOK_LEARNING;
  if (key == "SCORE_LEARNING") return SCORE_LEARNING;
  if (key == "EARLY_EXIT") return EARLY_EXIT;
  ADD_FAILURE() << "no such key: " << key;
  return 0;
}

std::vector<std::string> numeric_keys() {
  std::vector<std::string> keys = {"NULL_MOVE", "VERIFY_MARGIN", "NO_ROOT_LMR_SCORE",
                                   "EXTEND_TIME_SCORE", "EGTB_CACHE_SIZE", "LOG", "GAMBIT_SCORE",
                                   "MAX_LOGS", "HASH", "XBOARD", "CHESS_SKILL"};
  if (learning_form)
    keys.insert(keys.end(),
                {"TD_ALPHA", "TD_LAMBDA", "BOOK_LEARNING", "SCORE_LEARNING", "EARLY_EXIT"});
  return keys;
}

std::vector<std::string> labels() {
  std::vector<std::string> all = {
      "NO_ROOT_LMR_SCORE", "VAR1", "VAR2", "VAR3", "VAR4", "VERIFY_MARGIN", "EXTEND_TIME_SCORE",
      "PAWN_VALUE", "KING_VALUE", "KNIGHT_VALUE", "BISHOP_VALUE", "ROOK_VALUE", "QUEEN_VALUE",
      "DOUBLED_PAWN", "WEAK_PAWN", "BACKWARD_PAWN", "PAWN_ISLAND", "PASSED_PAWN", "BISHOP_PAIR",
      "ROOK_CONN_OPEN", "ROOK_CONN_HALF_OPEN", "CON_PASSED_PAWNS", "OUTSIDE_PASSED_PAWN",
      "FREE_PASSED_PAWN", "CASTLED", "NO_POSSIBLE_CASTLE", "ROOK_MOBILITY", "QUEEN_MOBILITY",
      "KNIGHT_MOBILITY", "BISHOP_MOBILITY", "PAWN_DUO", "BOXED_IN_ROOK", "ROOK_OPEN_FILE",
      "ROOK_HALF_OPEN_FILE", "SIDE_ON_MOVE"};
  if (learning_form)
    all.insert(all.end(), {"KNIGHT_OUTPOST", "BISHOP_OUTPOST", "KING_SIDE_DEFECTS",
                           "QUEEN_SIDE_DEFECTS", "KING_ATTACKS", "OUTPOST_0", "OUTPOST_1",
                           "OUTPOST_2", "OUTPOST_3", "OUTPOST_4", "OUTPOST_5", "OUTPOST_6",
                           "OUTPOST_7"});
  else
    all.insert(all.end(),
               {"NO_QCHECKS", "TRADES", "MINOR_OUTPOST", "PRUNE0", "PRUNE1", "PRUNE2", "PRUNE3"});
  return all;
}

// Every built-in value of a key or label lies inside the range every door applies to it; a word
// value has no range.
TEST(setting_ranges, every_default_lies_inside_its_range) {
  double low = 0, high = 0;
  for (const std::string& key : numeric_keys()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(setting_range(key.c_str(), &low, &high));
    EXPECT_LE(low, key_value(key));
    EXPECT_GE(high, key_value(key));
  }
  for (const std::string& label : labels()) {
    SCOPED_TRACE(label);
    float x = 0;
    ASSERT_EQ(get_score_value(label.c_str(), &x), 1);
    ASSERT_TRUE(setting_range(label.c_str(), &low, &high));
    EXPECT_LE(low, x);
    EXPECT_GE(high, x);
  }
  for (const char* word : {"EGTB_PATH", "BOOK_FILE", "START_BOOK", "SCORES_FILE", "NO_SUCH_KEY"})
    EXPECT_FALSE(setting_range(word, &low, &high)) << word;
}

// Keeps the ranged settings and puts them back after each case.
class parameter_ranges : public ::testing::Test {
 protected:
  void SetUp() override { keep(); }
  void TearDown() override { put_back(); }
  void keep() {
    verify_ = VERIFY_MARGIN, lmr_ = NO_ROOT_LMR_SCORE, extend_ = EXTEND_TIME_SCORE;
    skill_ = CHESS_SKILL, early_ = EARLY_EXIT, cache_ = CACHE_SIZE;
    alpha_ = TD_ALPHA, lambda_ = TD_LAMBDA;
  }
  void put_back() {
    VERIFY_MARGIN = verify_, NO_ROOT_LMR_SCORE = lmr_, EXTEND_TIME_SCORE = extend_;
    CHESS_SKILL = skill_, EARLY_EXIT = early_, CACHE_SIZE = cache_;
    TD_ALPHA = alpha_, TD_LAMBDA = lambda_;
  }
  int verify_, lmr_, extend_, skill_, early_;
  float cache_;
  double alpha_, lambda_;
};

struct range_case {
  const char* text;   // the parameter file
  const char* key;    // the key looked at afterwards
  double value;       // its value then
  const char* says;   // what reading printed
};

// The largest and smallest numbers accepted are taken; one beyond is refused, named with the
// range, and the rest of its line is skipped as after a bad value (the built-in value stays).
// The playing strength is held to its range instead.
TEST_F(parameter_ranges, each_key_is_kept_to_its_range_at_both_ends) {
  const std::string refused = "Error (value out of range in search.par): ";
  std::vector<range_case> cases = {
      {"VERIFY_MARGIN 1000000\n", "VERIFY_MARGIN", 1000000, ""},
      {"VERIFY_MARGIN 1000001\n", "VERIFY_MARGIN", 200,
       "VERIFY_MARGIN 1000001 (-1000000 to 1000000)\n"},
      {"VERIFY_MARGIN 2147483647\n", "VERIFY_MARGIN", 200,
       "VERIFY_MARGIN 2147483647 (-1000000 to 1000000)\n"},
      {"NO_ROOT_LMR_SCORE -1000000", "NO_ROOT_LMR_SCORE", -1000000, ""},
      {"NO_ROOT_LMR_SCORE -1000001", "NO_ROOT_LMR_SCORE", 85,
       "NO_ROOT_LMR_SCORE -1000001 (-1000000 to 1000000)\n"},
      {"NO_ROOT_LMR_SCORE -2147483648", "NO_ROOT_LMR_SCORE", 85,
       "NO_ROOT_LMR_SCORE -2147483648 (-1000000 to 1000000)\n"},
      {"EXTEND_TIME_SCORE 1000001", "EXTEND_TIME_SCORE", 15,
       "EXTEND_TIME_SCORE 1000001 (-1000000 to 1000000)\n"},
      {"EGTB_CACHE_SIZE 1024", "EGTB_CACHE_SIZE", 1024, ""},
      {"EGTB_CACHE_SIZE 0", "EGTB_CACHE_SIZE", 0, ""},
      {"EGTB_CACHE_SIZE 1024.5", "EGTB_CACHE_SIZE", 4, "EGTB_CACHE_SIZE 1024.5 (0 to 1024)\n"},
      {"EGTB_CACHE_SIZE -0.5", "EGTB_CACHE_SIZE", 4, "EGTB_CACHE_SIZE -0.5 (0 to 1024)\n"},
      {"VERIFY_MARGIN 1000001 CHESS_SKILL 40\n", "CHESS_SKILL", 100,
       "VERIFY_MARGIN 1000001 (-1000000 to 1000000)\n"},
      {"CHESS_SKILL 1", "CHESS_SKILL", 1, ""},
      {"CHESS_SKILL 101", "CHESS_SKILL", 100, "CHESS_SKILL 101 (1 to 100), using 100\n"},
      {"CHESS_SKILL -2147483648 LOG 0", "CHESS_SKILL", 1,
       "CHESS_SKILL -2147483648 (1 to 100), using 1\n"},
  };
  if (learning_form) {
    const std::vector<range_case> learning = {
        {"EARLY_EXIT 1000000", "EARLY_EXIT", 1000000, ""},
        {"EARLY_EXIT -1000001", "EARLY_EXIT", 320, "EARLY_EXIT -1000001 (-1000000 to 1000000)\n"},
        {"EARLY_EXIT 2147483647", "EARLY_EXIT", 320,
         "EARLY_EXIT 2147483647 (-1000000 to 1000000)\n"},
        {"TD_LAMBDA 1", "TD_LAMBDA", 1, ""},
        {"TD_LAMBDA 0", "TD_LAMBDA", 0, ""},
        {"TD_LAMBDA 1.01", "TD_LAMBDA", 0.7, "TD_LAMBDA 1.01 (0 to 1)\n"},
        {"TD_LAMBDA -0.1", "TD_LAMBDA", 0.7, "TD_LAMBDA -0.1 (0 to 1)\n"},
        {"TD_ALPHA 1000000", "TD_ALPHA", 1000000, ""},
        {"TD_ALPHA 1000000.5", "TD_ALPHA", 10, "TD_ALPHA 1000000.5 (0 to 1000000)\n"},
        {"TD_ALPHA -1", "TD_ALPHA", 10, "TD_ALPHA -1 (0 to 1000000)\n"},
    };
    cases.insert(cases.end(), learning.begin(), learning.end());
  }
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    testing::internal::CaptureStdout();
    read_params(in);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string says = *c.says ? (refused + c.says) : "";
    EXPECT_EQ(out, says);
    EXPECT_DOUBLE_EQ(key_value(c.key), c.value);
    put_back();
  }
}

// A budget above the largest is held to it with a line, in both forms, whichever way it came
// (the parameter file's HASH, the hash argument and the hash and memory commands all resize
// through resize_hash); the tables then fall back as for any budget that cannot be had.
TEST(hash_budget, above_the_largest_is_held_to_it_with_a_line) {
  const int was = HASH_SIZE;
  hash_byte_limit = 20000000;  // as if the machine could give no more than 20 MB
  testing::internal::CaptureStdout();
  resize_hash(-static_cast<long long>(MAX_HASH_MB) - 1);
  const std::string out = testing::internal::GetCapturedStdout();
  hash_byte_limit = UINT64_MAX;
  EXPECT_EQ(out, "Maximum total hash size is " + std::to_string(MAX_HASH_MB) + " MB, using " +
                     std::to_string(MAX_HASH_MB) +
                     " MB\nError(Not enough memory for the hash tables, using 16 MB)\n");
  EXPECT_EQ(HASH_SIZE, static_cast<int>(MAX_HASH_MB));
  testing::internal::CaptureStdout();
  resize_hash(was);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(HASH_SIZE, was);
}

}  // namespace
