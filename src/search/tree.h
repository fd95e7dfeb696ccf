// The records of one search: the tree with its 201 plies. The game record owns the one tree;
// nothing in it is allocated or freed during a search.
#ifndef CORVANE_SEARCH_TREE_H
#define CORVANE_SEARCH_TREE_H

#include <cstdint>

#include "board/position.h"

enum { MAX_PLY = 200 };

struct search_node {
  position pos;              // the position at this ply
  move_list moves;           // its moves with ordering scores
  int ply = 0;               // distance from the root
  int mate_threat = 0;       // 1 when the side to move is threatened with mate
  tree_search* ts = nullptr; // the tree this node belongs to
  game_rec* gr = nullptr;    // the game the tree belongs to
  search_node* prev = nullptr;  // ply - 1, null at the root
  search_node* next = nullptr;  // ply + 1, null at ply MAX_PLY

  // Principal-variation search of pos with the window (alpha, beta) and depth plies left: the
  // score from the side to move's view, or ABORT_SCORE when the search was stopped.
  int pvs(int alpha, int beta, int depth);
  // Quiescence search of pos; qply counts the plies made inside it. Never stops early.
  int qsearch(int alpha, int beta, int qply);
  // This ply's line becomes m followed by the line of the next ply.
  void pc_update(move m);
};

struct tree_search {
  search_node node[MAX_PLY + 1];
  move pc[MAX_PLY + 1][MAX_PLY + 1];  // [ply][ply..]: best line from each ply, ended by 0
  int max_ply = 0;          // depth of the running iteration
  int start_time = 0;       // centiseconds
  int limit = 0;            // target time, centiseconds
  int max_limit = 0;        // cap of the target and its extensions, centiseconds
  int pondering = 0;
  int ponder_done = 0;
  int ponder_time = 0;      // centiseconds the last ponder search ran
  int doublings = 0;        // 0..2
  int change_score = 0;
  int change_depth = 0;
  int root_half_move = 0;
  int root_alpha = 0;
  int root_beta = 0;
  int root_tb = -1;
  int root_wtm = 0;
  int start_depth = 0;
  int last_depth = 1;
  int fail_state = 0;
  int last_score = 0;
  int tb_hit = 0;
  int h_id = 1;             // search age written into hash entries
  int max_depth = 200;      // plies, command sd
  int max_time = 3600000;   // seconds per move, command st
  move killer1[2];          // [side to move]
  move killer2[2];          // [side to move]
  move killer3[2];          // [side to move]
  int history[64][64];      // [from][to]
  move reply[64][64];       // [opponent's last from][to]
  move book_move;
  move ponder_move;
  move shown_move;
  uint64_t nodes = 0;
  uint64_t evals = 0;
  uint64_t exten = 0;
  uint64_t qchecks = 0;
  uint64_t pawn_hash_hits = 0;
  uint64_t hash_hits = 0;
  uint64_t hash_moves = 0;
  uint64_t qnodes = 0;
  uint64_t null_cuts = 0;
  uint64_t int_iter = 0;
  uint64_t egtb_probes = 0;
  uint64_t egtb_hits = 0;
  uint64_t fail_high = 0;
  uint64_t fail_high_first = 0;
  uint64_t score_hash_hits = 0;
  int test_mode = 0;
  int analysis_mode = 0;
  float soltime = -1;       // seconds
  int bmcount = 0;
  move bmoves[256];
  int best_score = 0;
  char h3[4] = {0, 0, 0, 0};
  int shown_depth = 0;
  int book_misses = 0;

  tree_search();
  // Finds the move to play in p with a target of cs centiseconds; T is the game's half-move
  // number of p. Returns 0 when there is no move (no legal move, or an unusable ponder reply).
  move search(position p, int cs, int T, game_rec* g);
  // One root pass with the window (alpha, beta) at depth plies; its best score or ABORT_SCORE.
  int root_pass(int alpha, int beta, int depth);
  // The thinking line of the current root line with score, on standard output and in the log.
  void search_display(int score);
  void log_search(int score);
  // Links the plies to each other, to this tree and to the game record g.
  void link(game_rec* g);
  // Clears the counters, killers, history and reply tables before a search.
  void clear_for_search();
};

#endif
