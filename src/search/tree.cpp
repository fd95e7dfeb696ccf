/*
 * Prepares the records of a search. The constructor empties the tables and chains the plies with
 * no game attached; link can run again later to attach one, and clear_for_search resets the
 * per-search counters and ordering tables without touching that chain.
 */
#include "search/tree.h"

#include <cstring>

tree_search::tree_search() {
  std::memset(history, 0, sizeof history);
  for (int p = 0; p <= MAX_PLY; p++) {
    for (int q = 0; q <= MAX_PLY; q++) pc[p][q] = move();
  }
  for (int f = 0; f < 64; f++) {
    for (int t = 0; t < 64; t++) reply[f][t] = move();
  }
  link(nullptr);
}

void tree_search::link(game_rec* g) {
  for (int i = 0; i <= MAX_PLY; i++) {
    node[i].ply = i;
    node[i].ts = this;
    node[i].gr = g;
    node[i].prev = i > 0 ? &node[i - 1] : nullptr;
    node[i].next = i < MAX_PLY ? &node[i + 1] : nullptr;
  }
}

// The best lines in pc, the search age h_id and the limits keep their values.
void tree_search::clear_for_search() {
  nodes = evals = exten = qchecks = pawn_hash_hits = hash_hits = hash_moves = 0;
  qnodes = null_cuts = int_iter = egtb_probes = egtb_hits = fail_high = fail_high_first = 0;
  score_hash_hits = 0;
  for (int c = 0; c < 2; c++) killer1[c] = killer2[c] = killer3[c] = move();
  std::memset(history, 0, sizeof history);
  for (int f = 0; f < 64; f++) {
    for (int t = 0; t < 64; t++) reply[f][t] = move();
  }
}
