// The learning form's part of every search: the samples it leaves for temporal-difference
// learning, and the learners that run at its end.
//
// Sample slot s belongs to the search of half-move s + 1: td_leaf[s] is the end of the principal
// variation of its last iteration that reached at least three moves, td_score[s] that
// iteration's score, and td_predicted[s] whether the opponent then answered the engine's move
// with the reply the engine had pondered on.
#include "search/search.h"

#include "book/book_learn.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "learn/td_learn.h"

namespace {

constexpr int LAST_LEARNING_HALF_MOVE = 5998;  // the last half-move that marks or learns
constexpr int LAST_SAMPLE_HALF_MOVE = 254;     // the last half-move that leaves a leaf

// Analysis and test suites neither leave samples nor learn.
bool playing(const tree_search* ts) { return !ts->analysis_mode && !ts->test_mode; }

td_sample_view samples_of(const game_rec& g) {
  return {g.td.td_leaf, g.td.td_score, g.td.td_predicted, MAX_GAME};
}

}  // namespace

void learning_before_search(tree_search* ts, const position& p, bool pondered, game_rec* g) {
  const int h = ts->root_half_move;
  if (playing(ts) && h >= 1 && h <= LAST_LEARNING_HALF_MOVE) g->td.td_leaf[h - 1].hcode = 0;

  // The mark of the engine's previous move, two half-moves back. A ponder search plays the
  // predicted reply itself and decides nothing; a predicted reply that no ponder search played
  // leaves the mark as it is.
  if (ts->pondering || h < 3 || h > LAST_LEARNING_HALF_MOVE) return;
  int& mark = g->td.td_predicted[h - 3];
  if (pondered) {
    mark = 1;
    return;
  }
  const move predicted = ts->ponder_done == 1 ? ts->ponder_move : ts->pc[0][1];
  if (predicted.is_null() || p.last != predicted) mark = 0;
}

void learning_sample(tree_search* ts, const position& leaf, int score, game_rec* g) {
  const int h = ts->root_half_move;
  if (!playing(ts) || h < 1 || h > LAST_SAMPLE_HALF_MOVE) return;
  g->td.td_leaf[h - 1] = leaf;
  g->td.td_score[h - 1] = score;
}

void learning_after_search(tree_search* ts, game_rec* g) {
  // Book learning first, then evaluation learning: both judge the game by change_score.
  book_learning_after_search(ts, g);

  // Evaluation learning, once in a game, after a search that sees the engine mated. A ponder
  // search is left out: its line starts with a reply that may never be played.
  const int h = ts->root_half_move;
  if (ts->change_score >= -MATE_THRESHOLD || h < 1 || h > LAST_LEARNING_HALF_MOVE ||
      !playing(ts) || ts->pondering || !g->learn_armed)
    return;
  g->learning = 1;
  score_learning(
      h, ts->root_wtm, samples_of(*g),
      [g](position& leaf) { return leaf.score_pos(-MATE, MATE, g); },
      [](const char* line) { write_out(line); });
  g->learning = 0;
  g->learn_armed = 0;
}
