// The search: score constants, the clock, the input poll and the time bounds of one search.
// The searches themselves are members of tree_search and search_node (search/tree.h).
#ifndef CORVANE_SEARCH_SEARCH_H
#define CORVANE_SEARCH_SEARCH_H

#include <cstdint>

#include "control/front_end.h"
#include "search/tb_probe.h"
#include "search/tree.h"

// Scores, from the side to move's view, 1/100 pawn by default.
constexpr int MATE = 10000000;           // a side mated at ply p scores p - MATE
constexpr int MATE_THRESHOLD = 5000000;  // beyond this: a mate or a tablebase win
constexpr int ABORT_SCORE = -123456;     // a search stopped by time or input

// Ordering bands of move generation that the search tests.
constexpr int SEARCH_QUIET_LIMIT = 2000000;   // below: plain quiet moves and losing captures
constexpr int SEARCH_CAPTURE_BAND = 10000000; // from here: captures ordered by their gain

// The static score of p in a node searched with the window (alpha, beta). The learning form's
// evaluation returns early, short of its piece terms, when the score lies far outside that window;
// the console form's takes no window.
inline int node_eval(position& p, int alpha, int beta, game_rec* g) {
  if constexpr (learning_form) {
    return p.score_pos(alpha, beta, g);
  } else {
    (void)alpha;
    (void)beta;
    return p.score_pos(g);
  }
}

// The tablebase score of p at distance ply from the root, or -1 when the tables give no answer;
// counted in the search's statistics. An answer at ply 1 marks the root move's score as the
// tables' own (tb_hit), which the root compares with the tables' score of the root.
inline int probe_tables(tree_search& t, position* p, int ply) {
  t.egtb_probes++;
  const int v = probe_tb(p, ply);
  if (v != -1) {
    t.egtb_hits++;
    if (ply == 1) t.tb_hit = 1;
  }
  return v;
}

// Share of the move list after which a null-window node at depth 0..6 stops searching.
extern const float abort_search_fraction[7];

// Moves the best-ordered entry of list among i..count-1 to position i (the earliest of equal
// scores), so that a node that cuts off early never sorts the rest.
inline void select_move(move_list& list, int i) {
  int best = i;
  for (int j = i + 1; j < list.count; j++)
    if (list.mv[j].score > list.mv[best].score) best = j;
  if (best != i) {
    const move_rec tmp = list.mv[i];
    list.mv[i] = list.mv[best];
    list.mv[best] = tmp;
  }
}

// Wall-clock time in centiseconds, counted from a base taken at the first call, so that every
// difference of two readings is small and no product overflows. The only clock read of the
// program.
int GetTime();

// The front end's poll (control/front_end.h) for the game's own tree. Under the console front end:
// 1 when input is waiting and the running search (or the move maker, through input_test) should
// stop. It looks only while pondering or analysing, in xboard mode, or under input_test: buffered,
// not yet consumed input always counts; a readable descriptor 0 counts only while pondering or
// analysing.
int inter();

// `st` seconds per move: the default means none is set.
constexpr int NO_MOVE_TIME = 3600000;
// Centiseconds kept back from every move's time for an interface's lag (reading and writing the
// move, and whatever else delays the engine's process).
constexpr int LAG_RESERVE_CS = 5;

// The time bounds of one search. limit holds the target on entry (centiseconds); on return it is
// capped by max_limit unless keep_target is set (test suites and analysis keep their target).
// timeleft is the clock of the side to move in centiseconds, mttc the moves to the next time
// control (0 = none), max_time the `st` limit in seconds. With `st` set, its allowance (less
// the lag reserve under an interface) bounds the search in place of the clock.
void search_time_bounds(int cs, float timeleft, int mttc, int xboard_mode, int max_time,
                        int keep_target, int* limit, int* max_limit);

// cs * 2^doublings - spent, computed without overflow and clamped to the int range.
int ponder_target(int cs, int doublings, int spent);

// The first root move's score fell: lengthens the target (or, while pondering, the time the
// ponder search must have run) as the time rules allow. Called by the root pass.
void extend_search_time(tree_search* ts, int score);

// Time-and-input test of the tree, run at the nodes front_end_poll_due picks: 1 when the search must stop.
int search_must_stop(const tree_search* ts);

// Search log lines (made only when write_out has somewhere to put them): the separator, the title
// and the root position; a line made from fmt with the SAN text of m in p as its one "%s" argument.
void log_search_start(const position& p);
void log_move_line(const char* fmt, move m, position p, tree_search* ts);
// The statistics of a finished search that ran elapsed centiseconds: on standard output when
// post is on outside xboard mode, and in the log.
void search_statistics(tree_search* ts, int elapsed);

// Depth limit actually used: `sd` clamped to 1..200.
int search_depth_limit(int max_depth);

// Learning form: the samples of temporal-difference learning and the learners at the end of a
// search. At the start of a search with root position p (root_half_move set), forgets the
// slot's old sample and marks whether the opponent's last move was the reply predicted for it;
// pondered tells that the last ponder search played exactly that move.
void learning_before_search(tree_search* ts, const position& p, bool pondered, game_rec* g);
// After a finished iteration with score whose principal variation reached leaf in at least
// three moves: the leaf becomes the search's sample.
void learning_sample(tree_search* ts, const position& leaf, int score, game_rec* g);
// Runs at the end of every search, after its log lines, and when a ponder hit returns the ponder
// search's move at once: book learning, then evaluation learning once in a game in which the
// engine sees itself mated.
void learning_after_search(tree_search* ts, game_rec* g);

#endif
