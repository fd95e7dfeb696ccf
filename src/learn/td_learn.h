// Temporal-difference learning of the weight vector (TD-leaf with lambda), run once in a game in
// which the engine sees itself mated: the leaves of the engine's earlier searches are evaluated
// again, the drift of their scores from one of its moves to the next is measured, each learnable
// weight's effect on every leaf's score is estimated by raising it one working unit, and every
// weight moves by a bounded step towards agreement.
#ifndef CORVANE_LEARN_TD_LEARN_H
#define CORVANE_LEARN_TD_LEARN_H

#include <functional>
#include <string>
#include <vector>

#include "board/position.h"

extern double TD_ALPHA;   // learning rate
extern double TD_LAMBDA;  // decay of later differences

constexpr int TD_UNUSABLE = -123456;  // the score of a sample that takes no part
constexpr double TD_SCALE = 0.00255;  // tanh(TD_SCALE * score) squashes a score into -1..1

// The samples of one game, indexed by the slot of a search (its half-move number less 1): the
// leaf at the end of its principal variation (hcode 0 when the slot holds none), the search's
// score from the view of the side to move at its root, and whether the opponent then played the
// reply the engine had predicted.
struct td_sample_view {
  const position* leaf;
  const int* score;
  const int* predicted;
  int slots;  // entries of each array
};

// The evaluation of a leaf from its side to move's view (the widest window; the pawn table
// bypassed, so that changed weights count), and where the learner's log lines go.
using td_eval = std::function<int(position& leaf)>;
using td_log = std::function<void(const char* line)>;

// The engine's samples before half-move n, for the engine playing side (1 White, 0 Black):
// slots 2j + (side ^ 1) with slot + 1 < n. Each gets its leaf's fresh evaluation from side's
// view when the leaf exists, both kings stand on it and the evaluation agrees with the stored
// score to within the same quarter (score / 4, truncated); otherwise TD_UNUSABLE.
std::vector<int> td_sample_scores(int n, int side, const td_sample_view& s, const td_eval& eval);
// The temporal differences of the sample scores e (for the slots of td_sample_scores): 0 for the
// last and beside an unusable sample, else tanh(c e[j + 1]) - tanh(c e[j]); a gain only counts
// when the opponent played the predicted reply after sample j.
std::vector<double> td_differences(const std::vector<int>& e, int side, const td_sample_view& s);
// The bounded change of an entry v for the gradient g: g within +-(0.1 |v| + 1), truncated; 0
// for a gradient that is not a number.
int td_bounded_change(int v, double g);

// One learning pass: changes the vector (never PAWN_VALUE nor an entry whose learn flag is 0),
// derives the working weights and rewrites the score file.
void score_learning(int n, int side, const td_sample_view& s, const td_eval& eval, const td_log& log);

#endif
