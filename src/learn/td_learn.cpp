// The learning pass over the samples of one game.
#include "learn/td_learn.h"

#include <cmath>
#include <cstdio>

#include "eval/eval.h"
#include "learn/score_file.h"
#include "learn/weights.h"


namespace {

// The slot of the engine's sample j.
inline int slot_of(int j, int side) { return 2 * j + (side ^ 1); }

// The evaluation of a copy of the leaf from side's view.
int leaf_score(const position& leaf, int side, const td_eval& eval) {
  position copy = leaf;
  const int e = eval(copy);
  return leaf.wtm == side ? e : -e;
}

}  // namespace

std::vector<int> td_sample_scores(int n, int side, const td_sample_view& s, const td_eval& eval) {
  std::vector<int> e;
  for (int j = 0;; j++) {
    const int slot = slot_of(j, side);
    if (slot + 1 >= n || slot >= s.slots) break;
    const position& leaf = s.leaf[slot];
    int v = TD_UNUSABLE;
    if (leaf.hcode != 0 && leaf.plist[WHITE][KING][0] && leaf.plist[BLACK][KING][0]) {
      v = leaf_score(leaf, side, eval);
      if (v / 4 != s.score[slot] / 4) v = TD_UNUSABLE;
    }
    e.push_back(v);
  }
  return e;
}

std::vector<double> td_differences(const std::vector<int>& e, int side, const td_sample_view& s) {
  const int count = static_cast<int>(e.size());
  std::vector<double> d(e.size(), 0.0);
  for (int j = 0; j + 1 < count; j++) {
    if (e[j] == TD_UNUSABLE || e[j + 1] == TD_UNUSABLE) continue;
    d[j] = std::tanh(TD_SCALE * e[j + 1]) - std::tanh(TD_SCALE * e[j]);
    if (d[j] > 0 && !s.predicted[slot_of(j, side)]) d[j] = 0;
  }
  return d;
}

int td_bounded_change(int v, double g) {
  const double bound = 0.1 * std::fabs(static_cast<double>(v)) + 1;
  if (std::isnan(g)) return 0;  // no direction to move in
  if (g > bound) g = bound;
  if (g < -bound) g = -bound;
  return static_cast<int>(g);
}

void score_learning(int n, int side, const td_sample_view& s, const td_eval& eval, const td_log& log) {
  const std::vector<int> e = td_sample_scores(n, side, s, eval);
  const std::vector<double> d = td_differences(e, side, s);
  const int count = static_cast<int>(e.size());

  // sum[m]: the differences from sample m on, each later one weighted by a further TD_LAMBDA.
  std::vector<double> sum(e.size() + 1, 0.0);
  for (int t = count - 2; t >= 0; t--) sum[t] = d[t] + TD_LAMBDA * sum[t + 1];

  std::vector<double> gradient(SCORE_ENTRIES, 0.0);
  for (int k = 1; k < SCORE_ENTRIES; k++) {
    if (lscores[k] == 0) continue;
    // The smallest raise that lifts the working weight (the entry / 10) by exactly 1.
    const int step = scores[k] >= -9 && scores[k] <= -1 ? 20 : 10;
    scores[k] += step;
    set_scores();
    for (int m = 0; m + 1 < count; m++) {
      if (e[m] == TD_UNUSABLE) continue;
      position leaf = s.leaf[slot_of(m, side)];
      if (k <= 5) {
        // A piece value rose by 1: the leaf's material balance, kept from the side to move's
        // view, rises by the difference in that piece's numbers.
        static const int TYPE_OF_ENTRY[6] = {PAWN, KING, KNIGHT, BISHOP, ROOK, QUEEN};
        leaf.raise_counted_value(TYPE_OF_ENTRY[k], 1);
      }
      const int h = leaf_score(leaf, side, eval);
      double q = 0;
      if (h != e[m]) {
        q = (std::tanh(TD_SCALE * h) - std::tanh(TD_SCALE * e[m])) / (step / 1000.0);
        if (k == 1) {
          char line[96];
          std::snprintf(line, sizeof line, "Error(KING_SCORE_CHANGE: splus=%i s[i]=%i\n", h, e[m]);
          log(line);
        }
      }
      gradient[k] += TD_ALPHA * q * sum[m];
    }
    scores[k] -= step;
  }

  // Each entry moves at most a tenth of itself (and 1) per pass; it also stays inside the range
  // the score file accepts, so that the file written here reads back whole.
  for (int k = 1; k < SCORE_ENTRIES; k++) {
    long long v = static_cast<long long>(scores[k]) + td_bounded_change(scores[k], gradient[k]);
    if (v < entry_low(k)) v = entry_low(k);
    if (v > entry_high(k)) v = entry_high(k);
    scores[k] = static_cast<int>(v);
  }
  set_scores();
  write_scores();
}
