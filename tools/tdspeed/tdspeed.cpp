// Times one learning pass of the learning form over the samples of a game: the program plays
// itself from the starting position for the given number of moves at a fixed depth (each search
// leaving its sample as in play), then White's samples are learned from as after a mated search,
// once as they are and once with every sample made usable (its stored score set to its fresh
// evaluation), which is the most a pass of that game can cost. The score file goes to a
// temporary file.
//
//   tdspeed [moves] [depth]     (default 60 moves, depth 5)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_core.h"
#include "control/game_rec.h"
#include "control/settings.h"
#include "learn/score_file.h"
#include "learn/td_learn.h"
#include "learn/weights.h"
#include "search/search.h"

namespace {

td_sample_view samples() {
  return {game.td.td_leaf, game.td.td_score, game.td.td_predicted, MAX_GAME};
}

int evaluate(position& leaf) { return leaf.score_pos(-MATE, MATE, &game); }

// One pass for White at the game's current half-move; its time in milliseconds.
double timed_pass() {
  const auto start = std::chrono::steady_clock::now();
  game.learning = 1;
  score_learning(game.half_move, WHITE, samples(), evaluate, [](const char*) {});
  game.learning = 0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

int usable() {
  int n = 0;
  game.learning = 1;
  for (int e : td_sample_scores(game.half_move, WHITE, samples(), evaluate)) n += e != TD_UNUSABLE;
  game.learning = 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::atoi(argv[1]) : 60;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string file = "/tmp/tdspeed-" + std::to_string(getpid()) + ".par";
  exec_path[0] = 0;
  std::snprintf(SCORES_FILE, sizeof SCORES_FILE, "%s", file.c_str());

  set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  clear_search_state(depth);
  int played = 0;
  for (; played < 2 * moves; played++) {
    const move m = game.ts.search(game.pos, 100000000, game.half_move, &game);
    position next = game.pos;
    if (m.is_null() || !next.exec_move(m, 0)) break;
    game.move_history[game.half_move - 1] = m;
    game.pos = next;
    game.half_move++;
    game.hash_history[game.half_move - 1] = game.pos.hcode;
  }
  std::printf("self-play: %d half-moves at depth %d; White's samples: %d, usable: %d\n", played,
              depth, game.half_move / 2, usable());

  const std::vector<int> start(scores, scores + SCORE_ENTRIES);
  std::printf("learning pass as played:       %8.1f ms\n", timed_pass());
  for (int k = 0; k < SCORE_ENTRIES; k++) scores[k] = start[k];
  set_scores();
  game.learning = 1;
  for (int s = 0; s + 1 < game.half_move; s += 2) {
    if (game.td.td_leaf[s].hcode != 0) {
      position leaf = game.td.td_leaf[s];
      const int e = evaluate(leaf);
      game.td.td_score[s] = leaf.wtm == WHITE ? e : -e;
    }
  }
  game.learning = 0;
  const int all = usable();
  const double ms = timed_pass();
  std::printf("learning pass, all %2d usable:  %8.1f ms\n", all, ms);
  std::remove(file.c_str());
  std::remove((file + ".tmp").c_str());
  return 0;
}
