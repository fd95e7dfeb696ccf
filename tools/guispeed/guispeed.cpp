// Speed of the window program's engine: the bench positions searched to a fixed depth by the
// learning form's engine, under the window's front end (the search polls every 1024 nodes and
// the toolkit handles its events there, with the board window shown when a display is set) or
// under the console front end. Prints the nodes, the nodes per second and, under the window's
// front end, the longest gap between two polls inside a search.
//   guispeed [depth] [repeats]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_core.h"
#include "control/game_rec.h"
#include "control/settings.h"
#include "gui/poll_clock.h"

#ifndef GUISPEED_WINDOW
constexpr int window_up = 0;
#endif
#include "search/search.h"

#ifdef GUISPEED_WINDOW
#include <FL/Fl.H>

#include "gui/board_window.h"
#endif

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
  gen_check_table();
#ifdef GUISPEED_WINDOW
  const char* front = "window";
  if (std::getenv("DISPLAY")) {
    make_bitmaps();
    board = new Board(BOARDSIZE, BOARDSIZE);
    board->end();
    board->show();
    Fl::check();
    window_up = 1;
  }
#else
  const char* front = "console";
#endif
  post = xboard = logging = 0;
  uint64_t nodes = 0;
  double seconds = 0;
  int64_t longest_gap = 0, polls = 0;
  for (int r = 0; r < repeats; r++) {
    for (int i = 0; i < BENCH_COUNT; i++) {
      if (!set_position(BENCH_POSITIONS[i])) continue;
      clear_search_state(depth);
#ifdef GUISPEED_WINDOW
      if (board) board->redraw();
#endif
      poll_clock_start();
      const auto start = std::chrono::steady_clock::now();
      game.ts.search(game.pos, 100000000, game.half_move, &game);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      poll_clock_stop();
      nodes += game.ts.nodes;
      if (poll_clock_longest_gap_us() > longest_gap) longest_gap = poll_clock_longest_gap_us();
      polls += poll_clock_polls();
    }
  }
  std::printf("front %s%s depth %d nodes %llu time %.3f s nps %.0f", front,
              window_up ? " (window shown)" : "", depth, static_cast<unsigned long long>(nodes),
              seconds, nodes / seconds);
  if (polls)
    std::printf(" polls %lld gaps: median %.3f ms, 99%% %.3f ms, 99.9%% %.3f ms, longest %.3f ms",
                static_cast<long long>(polls), poll_clock_gap_percentile_us(0.5) / 1000.0,
                poll_clock_gap_percentile_us(0.99) / 1000.0,
                poll_clock_gap_percentile_us(0.999) / 1000.0, longest_gap / 1000.0);
  std::printf("\n");
  return 0;
}
