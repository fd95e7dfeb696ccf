// Searches of tablebase positions: the search takes the tables' values and plays a move that
// brings the mate nearer.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "control/game_rec.h"
#include "control/settings.h"
#include "search/hash.h"
#include "search/tb_probe.h"
#include "search/tree.h"
#include "tb_fixture.h"
#include "tbkit/tbkit.h"

namespace {

constexpr int MATE = 10000000;

// Sets the game up from "placement side castling ep".
int setup(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep;
  in >> board >> side >> castling >> ep;
  return game.setboard(board.c_str(), side[0], castling.c_str(), ep.c_str());
}

}  // namespace

TEST(tb_root, search_plays_a_move_that_shortens_the_mate) {
  tb_dir tables(true);
  const int saved_egtb = EGTB, saved_post = post;
  EGTB = IInitializeTb(tables.path.c_str());
  ASSERT_EQ(EGTB, 3);
  post = 0;
  testing::internal::CaptureStdout();
  set_hash_size(16);
  testing::internal::GetCapturedStdout();
  const char* wins[] = {
      "8/8/8/4k3/8/8/8/KQ6 w - -",   // mate in 9
      "kq6/8/8/8/4K3/8/8/8 b - -",   // the same with the colours exchanged
      "8/8/4K3/8/8/5R2/3k4/8 w - -", // mate in 11
      "k7/8/1K6/8/8/8/8/6Q1 w - -",  // mate in 1
  };
  for (const char* fen : wins) {
    SCOPED_TRACE(fen);
    ASSERT_EQ(setup(fen), 1);
    game.book = 0;
    game.ts.max_depth = 6;
    const int root = probe_tb(&game.pos, 0);
    ASSERT_GT(root, 5000000);
    const int moves_to_mate = (MATE - root) / 2;

    testing::internal::CaptureStdout();
    const move best = game.ts.search(game.pos, 360000, game.half_move, &game);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(best.is_null());
    EXPECT_GT(game.ts.egtb_hits, 0u);

    position after = game.pos;
    ASSERT_EQ(after.exec_move(best, 0), 1);
    if (moves_to_mate == 1) {
      EXPECT_EQ(after.in_check_mate(), 1);
    } else {
      // The opponent is now mated after one move less.
      EXPECT_EQ(probe_tb(&after, 0), -MATE + 2 * (moves_to_mate - 1));
    }
  }
  game.ts.max_depth = 200;
  close_hash();
  post = saved_post;
  EGTB = saved_egtb;
}
