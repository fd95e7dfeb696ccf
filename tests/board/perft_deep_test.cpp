/*
 * Counts the leaves of deep move trees and compares them with known totals.
 */
#include <gtest/gtest.h>

#include "control/game_rec.h"
#include "perft_cases.h"
#include "perft_lib.h"

namespace {

const perft_case DEEP[] = {
    {FEN_START, 6, 119060324},    {FEN_KIWIPETE, 5, 193690690}, {FEN_ENDGAME, 6, 11030083},
    {FEN_PROMOTIONS, 5, 15833292}, {FEN_TALKCHESS, 5, 89941194}, {FEN_MIDDLEGAME, 5, 164075551},
    {FEN_960_A, 5, 8146062},      {FEN_960_B, 5, 16253601},     {FEN_960_C, 5, 8652810},
    {FEN_960_D, 5, 26302461},     {FEN_960_E, 5, 9183776},      {FEN_960_F, 5, 4879473},
};

TEST(perft_deep, matches_known_counts) {
  for (const perft_case& c : DEEP) {
    SCOPED_TRACE(c.fen);
    // This must stop the test on failure: a refused FEN leaves the previous position in game, and
    // its count would then be reported against the wrong case.
    ASSERT_EQ(setup_fen(c.fen), 1);
    position p = game.pos;
    EXPECT_EQ(perft(p, c.depth), c.nodes) << "depth " << c.depth;
  }
}

}  // namespace
