// The temporal-difference learner over hand-made samples with an injected evaluation: the sample
// scores and their agreement filter, the differences and the mask of gains, the bounded change,
// the steps of 10 and 20, untouched entries, the log line, and the rewritten file.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/settings.h"
#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "learn/learn_fixture.h"
#include "learn/score_file.h"
#include "learn/td_learn.h"
#include "learn/weights.h"

namespace {

enum { SLOTS = 16 };

// Samples whose leaves carry their number in the fifty-move count, which the injected
// evaluations read.
class td_learn : public testing::Test {
 protected:
  void SetUp() override {
    gen_check_table();
    restore_defaults();
    const position base = setup("4k3/8/8/8/8/8/8/4K3 w");
    for (int i = 0; i < SLOTS; i++) {
      leaf[i] = base;
      leaf[i].fifty = i;
      score[i] = 0;
      predicted[i] = 0;
    }
    samples = {leaf, score, predicted, SLOTS};
    saved_alpha = TD_ALPHA;
    saved_lambda = TD_LAMBDA;
    // The pass rewrites the score file: let it be one of this test's own.
    std::strcpy(saved_exec_path, exec_path);
    std::strcpy(saved_name, SCORES_FILE);
    exec_path[0] = 0;
    file = testing::TempDir() + "corvane-td-" + std::to_string(getpid()) + ".par";
    std::snprintf(SCORES_FILE, sizeof SCORES_FILE, "%s", file.c_str());
    std::remove(file.c_str());
    testing::internal::CaptureStdout();
    read_scores();  // creates it with the defaults
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    TD_ALPHA = saved_alpha;
    TD_LAMBDA = saved_lambda;
    std::remove(file.c_str());
    std::strcpy(exec_path, saved_exec_path);
    std::strcpy(SCORES_FILE, saved_name);
    restore_defaults();
  }
  position leaf[SLOTS];
  int score[SLOTS];
  int predicted[SLOTS];
  td_sample_view samples;
  double saved_alpha, saved_lambda;
  std::string file;
  char saved_exec_path[sizeof exec_path];
  char saved_name[sizeof SCORES_FILE];
};

// Scores from a table by leaf number, from the leaf's side to move's view.
td_eval table_eval(const std::vector<int>& by_leaf) {
  return [by_leaf](position& p) { return by_leaf[p.fifty]; };
}

TEST_F(td_learn, sample_scores_agreement_filter_and_view) {
  // White's samples before half-move 9: slots 0, 2, 4, 6.
  std::vector<int> ev(SLOTS, 0);
  ev[0] = -4;  score[0] = -7;   // -4 / 4 = -1 = -7 / 4: agrees
  ev[2] = -8;  score[2] = -7;   // -2 against -1: left out
  ev[4] = 7;   score[4] = 4;    // 1 and 1
  leaf[6].wtm = 0;              // Black to move in the leaf: its 5 is White's -5
  ev[6] = 5;   score[6] = -5;
  EXPECT_EQ(td_sample_scores(9, 1, samples, table_eval(ev)),
            (std::vector<int>{-4, TD_UNUSABLE, 7, -5}));
  // Black's samples are the odd slots; half-move 8 leaves slots 1, 3 and 5.
  EXPECT_EQ(td_sample_scores(8, 0, samples, table_eval(ev)).size(), 3u);
  // A slot without a leaf, or a leaf without both kings, takes no part.
  leaf[0].hcode = 0;
  leaf[4].plist[BLACK][KING][0] = 0;
  EXPECT_EQ(td_sample_scores(9, 1, samples, table_eval(ev)),
            (std::vector<int>{TD_UNUSABLE, TD_UNUSABLE, TD_UNUSABLE, -5}));
}

TEST_F(td_learn, differences_and_the_mask_of_gains) {
  const double c = TD_SCALE;
  const std::vector<int> e = {100, 50, 200, 300, TD_UNUSABLE, 30, -20};
  predicted[2] = 1;  // after sample 1 (slot 2) the opponent played the predicted reply
  const std::vector<double> d = td_differences(e, 1, samples);
  ASSERT_EQ(d.size(), e.size());
  EXPECT_DOUBLE_EQ(d[0], std::tanh(c * 50) - std::tanh(c * 100));   // a loss always counts
  EXPECT_DOUBLE_EQ(d[1], std::tanh(c * 200) - std::tanh(c * 50));   // a gain after a prediction
  EXPECT_EQ(d[2], 0.0);                                             // a gain without one
  EXPECT_EQ(d[3], 0.0);                                             // beside an unusable sample
  EXPECT_EQ(d[4], 0.0);
  EXPECT_DOUBLE_EQ(d[5], std::tanh(c * -20) - std::tanh(c * 30));
  EXPECT_EQ(d[6], 0.0);                                             // the last one
}

struct clamp_case {
  int v;
  double g;
  int change;
};

TEST_F(td_learn, bounded_change) {
  const clamp_case cases[] = {
      {0, 5.0, 1},       {0, -5.0, -1},      {0, 0.99, 0},       {1000, 500.0, 101},
      {1000, -500.0, -101}, {-1000, 500.0, 101}, {5, -1e9, -1},    {5, 0.9, 0},
      {-20, 2.5, 2},     {-20, 3.7, 3},      {1000, 37.6, 37},
      // Infinite gradients are held to the bound; one that is no number moves nothing.
      {1000, HUGE_VAL, 101}, {1000, -HUGE_VAL, -101}, {1000, std::nan(""), 0},
  };
  for (const clamp_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " " << c.g);
    EXPECT_EQ(td_bounded_change(c.v, c.g), c.change);
  }
}

// Two White samples (slots 0 and 2) before half-move 5. The first scores DOUBLED_PAWN's working
// value, the second -2000: a loss after the first. Raising the weight one working unit raises
// the first sample by 1, so the gradient is TD_ALPHA * (tanh(c) - tanh(0)) / (step / 1000) *
// (tanh(-5.1) - tanh(0)): -1.27 with a step of 10 and -0.64 with a step of 20 (TD_ALPHA 5).
td_eval doubled_pawn_eval() {
  return [](position& p) { return p.fifty == 0 ? DOUBLED_PAWN : -2000; };
}

TEST_F(td_learn, step_of_10_or_20_and_nothing_else_moves) {
  TD_ALPHA = 5;
  for (const int entry : {5, -5}) {
    SCOPED_TRACE(entry);
    restore_defaults();
    scores[6] = entry;  // DOUBLED_PAWN: working value 0 either way
    set_scores();
    score[0] = 0;
    score[2] = -2000;
    std::vector<int> want(scores, scores + SCORE_ENTRIES);
    want[6] = entry == 5 ? 4 : -5;  // -1.27 moves 5 by -1; -0.64 truncates to 0
    score_learning(5, 1, samples, doubled_pawn_eval(), [](const char*) {});
    EXPECT_EQ(std::vector<int>(scores, scores + SCORE_ENTRIES), want);
    EXPECT_EQ(DOUBLED_PAWN, want[6] / 10);
  }
}

TEST_F(td_learn, flag_0_entries_and_unread_weights_stay) {
  TD_ALPHA = 5;
  scores[6] = 5;
  lscores[6] = 0;
  set_scores();
  score[0] = 0;
  score[2] = -2000;
  const std::vector<int> before(scores, scores + SCORE_ENTRIES);
  score_learning(5, 1, samples, doubled_pawn_eval(), [](const char*) {});
  EXPECT_EQ(std::vector<int>(scores, scores + SCORE_ENTRIES), before);
}

TEST_F(td_learn, piece_values_raise_the_leaf_material_and_king_changes_are_logged) {
  // White has two knights more; the evaluation is the leaf's material plus how far the king's
  // value has moved from its default.
  const position two_knights = setup("4k3/8/8/8/8/8/8/1N2K1N1 w");
  for (int i = 0; i < SLOTS; i++) {
    leaf[i] = two_knights;
    leaf[i].fifty = i;
    score[i] = two_knights.material;
  }
  score[2] = 2000;  // a second sample that agrees, so that the first one counts
  std::vector<int> knight_material;
  const td_eval eval = [&](position& p) {
    if (value[KNIGHT] == 459 && p.fifty == 0) knight_material.push_back(p.material);
    if (p.fifty == 2) return 2000;
    return p.material + value[KING] - 10000;
  };
  std::vector<std::string> lines;
  score_learning(5, 1, samples, eval, [&](const char* line) { lines.push_back(line); });
  EXPECT_EQ(knight_material, std::vector<int>{two_knights.material + 2});
  const std::string want =
      "Error(KING_SCORE_CHANGE: splus=" + std::to_string(two_knights.material + 1) +
      " s[i]=" + std::to_string(two_knights.material) + "\n";
  EXPECT_EQ(lines, std::vector<std::string>{want});
}

TEST_F(td_learn, no_usable_sample_changes_nothing_and_still_rewrites_the_file) {
  std::remove(file.c_str());
  const std::vector<int> before(scores, scores + SCORE_ENTRIES);
  int calls = 0;
  for (int i = 0; i < SLOTS; i++) leaf[i].hcode = 0;
  score_learning(11, 1, samples, [&](position&) { return ++calls; }, [](const char*) {});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(std::vector<int>(scores, scores + SCORE_ENTRIES), before);
  EXPECT_EQ(file_bytes(file), file_bytes(std::string(CORVANE_TEST_DATA) + "/score-defaults.par"));
}

}  // namespace
