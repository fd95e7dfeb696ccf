// Times the static evaluation over a fixed set of positions and prints evaluations per second:
// full evaluations with the pawn table warm (as in a search), evaluations that also rebuild the
// pawn structure, and score-table hits. Built for each form: evalspeed (console form) and
// evalspeed-learn (learning form, which has no score table and evaluates with the widest window
// here, so every evaluation is a full one).
//
//   evalspeed [rounds]     (default 200000 rounds over the positions)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "board/form.h"
#include "control/game_rec.h"
#include "eval/eval.h"
#include "search/hash.h"

namespace {

const char* const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "2r2rk1/pb1nqppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2QPPP/2RR2K1 b - -",
    "6k1/5ppp/8/3N4/8/8/1b3PPP/6K1 b - -",
    "8/5pk1/6p1/3R4/8/6P1/5PK1/3r4 w - -",
    "8/8/4k3/8/2p5/8/B2K4/8 w - -",
};
constexpr int N = sizeof(FENS) / sizeof(FENS[0]);

position positions[N];

bool load() {
  for (int i = 0; i < N; i++) {
    std::istringstream in(FENS[i]);
    std::string board, side, castling, ep;
    in >> board >> side >> castling >> ep;
    if (!game.setboard(board.c_str(), side[0], castling.c_str(), ep.c_str())) {
      std::fprintf(stderr, "evalspeed: position %d rejected: %s\n", i + 1, FENS[i]);
      return false;
    }
    positions[i] = game.pos;
  }
  return true;
}

enum mode { WARM_PAWNS, COLD, CACHED };

// Runs rounds evaluations of every position; returns evaluations per second and adds the
// scores into sum (so the work cannot be left out).
double run(mode m, long rounds, long long* sum) {
  const auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < rounds; r++) {
    for (int i = 0; i < N; i++) {
      position& p = positions[i];
      if (m != CACHED && score_table) score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
      if (m == COLD) pawn_table[p.pcode & (PAWN_SIZE - 1)].key = 0;
      *sum += p.score_pos(&game);
    }
  }
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s > 0 ? static_cast<double>(rounds) * N / s : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = 200000;
  if (argc > 1) {
    char* end = nullptr;
    rounds = std::strtol(argv[1], &end, 10);
    if (!end || *end || rounds <= 0 || rounds > 100000000) {
      std::fprintf(stderr, "usage: evalspeed [rounds 1..100000000]\n");
      return 1;
    }
  }
  gen_check_table();
  set_hash_size(16);
  if (!load()) return 1;
  long long sum = 0;
  for (int i = 0; i < N; i++) {
    position p = positions[i];
    std::printf("%3d %7d  %s\n", i + 1, p.score_pos(&game), FENS[i]);
  }
  run(WARM_PAWNS, rounds / 10 + 1, &sum);  // warm-up
  const double warm = run(WARM_PAWNS, rounds, &sum);
  const double cold = run(COLD, rounds, &sum);
  const double cached = learning_form ? 0.0 : run(CACHED, rounds, &sum);
  std::printf("positions %d, rounds %ld (checksum %lld)\n", N, rounds, sum);
  std::printf("full evaluations, pawn table warm: %12.0f per second\n", warm);
  std::printf("full evaluations, pawn table cold: %12.0f per second\n", cold);
  if (!learning_form) {
    std::printf("score-table hits:                  %12.0f per second\n", cached);
  }
  close_hash();
  return 0;
}
