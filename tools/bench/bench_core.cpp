/*
 * Measures the search by node count and time over a fixed list of positions. For each one
 * run_bench has set_position load it into the global game, then clear_search_state wipe what the
 * last search left, and then searches and adds to the totals. All of this goes through the one
 * global game, so whatever position it held before is lost.
 */
#include "bench_core.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "control/game_rec.h"
#include "control/settings.h"
#include "search/hash.h"
#include "search/search.h"

const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ -",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - -",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB3PBP/RN1Q1RK1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "rnbq1rk1/ppp1bppp/4pn2/3p2B1/2PP4/2N2N2/PP2PPPP/R2QKB1R w KQ -",
    "r1bqr1k1/pp3pbp/2pp1np1/4n3/2PNP3/2N1BP2/PP1QB1PP/R4RK1 b - -",
    "2kr3r/ppp2ppp/2n1b3/2b1P3/8/2N2N2/PPP2PPP/R1B1K2R w KQ -",
    "r2qk2r/ppp1bppp/2np1n2/4p3/2B1P1b1/2NP1N2/PPP2PPP/R1BQ1RK1 b kq -",
    "3r2k1/pp3ppp/2p5/8/2P5/1P3N2/P4PPP/3R2K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - -",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/8/8/8/4k3/8/2R5/4K3 w - -",
    "8/4kp2/8/3K4/8/5B2/8/8 w - -",
    "4k3/8/8/3PP3/8/8/8/4K3 w - -",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQ -",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq -",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/P1N1B3/1PP1B1PP/R2Q1R1K w - -",
};
// The header's extern declaration gives this const external linkage, so other programs can loop
// over the list.
const int BENCH_COUNT = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);

bool set_position(const char* fen) {
  std::istringstream in(fen);
  // Reading past the end of the text leaves a string as it was, so a missing field keeps its
  // default: a placement alone means White to move, "-" for castling and "-" for en passant.
  std::string board, side = "w", castling = "-", ep = "-";
  in >> board >> side >> castling >> ep;
  return game.setboard(board.c_str(), side[0], castling.c_str(), ep.c_str()) != 0;
}

void clear_search_state(int max_depth) {
  if (hash_table == nullptr) {
    set_hash_size(16);
  } else {
    // After the first call the tables exist, so they are closed and reopened to drop what the
    // previous search stored.
    close_hash();
    open_hash();
  }
  tree_search& t = game.ts;
  t.pondering = t.ponder_done = t.ponder_time = t.doublings = 0;
  t.analysis_mode = t.test_mode = 0;
  t.last_score = 0;
  t.h_id = 1;
  t.book_misses = 0;
  t.shown_move = move();
  t.max_depth = max_depth;
  t.max_time = 3600000;
  // Both bounds are inclusive, so pc needs MAX_PLY + 1 rows and columns.
  for (int p = 0; p <= MAX_PLY; p++)
    for (int q = 0; q <= MAX_PLY; q++) t.pc[p][q] = move();
  game.book = 0;
  game.skill = 100;
  game.mttc = 0;
  game.timeleft[BLACK] = game.timeleft[WHITE] = 1.0e9f;
}

uint64_t run_bench(int max_depth, bool verbose, double* seconds) {
  // These are program-wide settings, so they are saved here and put back before returning.
  const int saved_post = post, saved_xboard = xboard, saved_logging = logging;
  post = xboard = logging = 0;
  uint64_t total = 0;
  double spent = 0;  // seconds
  for (int i = 0; i < BENCH_COUNT; i++) {
    // A refused position adds no nodes, so the total is then not comparable with a full run; the
    // notice prints even when not verbose.
    if (!set_position(BENCH_POSITIONS[i])) {
      std::printf("position %2d rejected: %s\n", i + 1, BENCH_POSITIONS[i]);
      continue;
    }
    clear_search_state(max_depth);
    // The clock starts after the clearing, so the cost of emptying the tables stays out of the
    // speed.
    const auto start = std::chrono::steady_clock::now();
    game.ts.search(game.pos, 100000000, game.half_move, &game);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += game.ts.nodes;
    if (verbose) {
      std::printf("position %2d nodes %12llu\n", i + 1,
                  static_cast<unsigned long long>(game.ts.nodes));
      std::fflush(stdout);
    }
  }
  post = saved_post;
  xboard = saved_xboard;
  logging = saved_logging;
  if (seconds) *seconds = spent;
  return total;
}
