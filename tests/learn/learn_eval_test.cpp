// The learning form's evaluation: its own terms isolated by their weights on small positions,
// the game stage of a pawn structure, the early return, the pawn-table bypass while learning,
// and the colour mirror.
#include <string>

#include <gtest/gtest.h>

#include "control/game_rec.h"
#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "eval/eval_terms.h"
#include "learn/learn_fixture.h"
#include "search/hash.h"

namespace {

class learn_eval : public eval_fixture {
 protected:
  void SetUp() override {
    eval_fixture::SetUp();
    restore_defaults();
    game.learning = 0;
  }
  void TearDown() override {
    restore_defaults();
    game.learning = 0;
  }
};

// The score from White's view with the weight at each value, the position set up after the
// weight is set (so that a piece value also counts in the material).
int scored_with(const term_case& c, int weight) {
  EXPECT_TRUE(set_score_value(c.label, static_cast<float>(weight)));
  return fresh(setup(c.fen));
}

// Each term worked out by hand; "stage" is the game stage of the pawns: 16 less the pawns on
// their own half of the board, 0..12.
const term_case LEARN_TERM_CASES[] = {
    // The shared pawn pass at stage 12, as in the console form.
    {"isolated White pawn", "4k3/8/8/8/8/8/P7/4K3 w", "PAWN_ISLAND", 13, -13},
    {"passed pawn on rank 5", "8/8/8/4P3/8/8/k7/4K3 w", "PASSED_PAWN", 11, 99},
    // A bishop on a7 shut in by b6 and c7 counts as a pawn, whatever its value.
    {"White bishop trapped on a7", "4k3/B1p5/1p6/8/8/8/P7/4K3 w", "BISHOP_VALUE", 489, 0},
    {"a7 with only b6 is no trap", "4k3/B7/1p6/8/8/8/P7/4K3 w", "BISHOP_VALUE", 489, 489},
    {"White bishop trapped on h7", "4k3/5p1B/6p1/8/8/8/P7/4K3 w", "BISHOP_VALUE", 489, 0},
    {"Black bishop trapped on h2", "4k3/p7/8/8/8/6P1/5P1b/4K3 w", "BISHOP_VALUE", 489, 0},
    {"Black bishop trapped on a2", "4k3/p7/8/8/8/1P6/b1P5/4K3 b", "BISHOP_VALUE", 489, 0},
    // Stage 1. White castled short behind f2, g3 and no h-pawn: shield 0 + 1 + 2 = 3 defects,
    // times 10, times Black's 6 pieces, over 6: 30.
    {"king-side shield defects", "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQ1RK1 w - -",
     "KING_SIDE_DEFECTS", 10, -30},
    {"beside its corner rook the king pays no shield",
     "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQ2KR w - -", "KING_SIDE_DEFECTS", 10, 0},
    {"beside its corner rook the king is uncastled",
     "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQ2KR w - -", "CASTLED", 9, -9},
    {"and pays for the lost castling rights in the opening",
     "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQ2KR w - -", "NO_POSSIBLE_CASTLE", 6, -6},
    {"a castled king pays no castling term",
     "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQ1RK1 w - -", "CASTLED", 9, 0},
    {"a king in the centre is uncastled", "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP2/RNBQK2R w - -",
     "CASTLED", 9, -9},
    // Queen side: a2 weak (no neighbour on its rank or below) and the shield's b3 one step up:
    // 2 defects * 10 * 6 / 6 = 20.
    {"queen-side defects", "rnbq1rk1/pppppppp/8/8/8/1P6/P1PPPPPP/1KR2BNR w - -",
     "QUEEN_SIDE_DEFECTS", 10, -20},
    {"Black's king-side defects", "rnbq1rk1/pppppp2/6p1/8/8/8/PPPPPPPP/RNBQ1RK1 w - -",
     "KING_SIDE_DEFECTS", 10, 30},
    // Stage 8 (eight pawns on their own halves), too late for the castling term.
    {"no castling term after stage 7", "4k3/pppp4/8/8/8/8/PPPP4/R3K2R w - -", "CASTLED", 9, 0},
    // Stage 0. The queen on d4 is within 3 of g1 (2), and then the squares around the king:
    // f2 is attacked along the diagonal, so 3 attacks, scale 4: (0 - 4) * 15.
    {"king attacks", "6k1/pppppppp/8/8/3q4/8/PPPPPPPP/6K1 w - -", "KING_ATTACKS", 15, -60},
    // Stage 8: the same attack, scaled by (10 - 8) / 4.
    {"king attacks at stage 8", "6k1/pppp4/8/8/3q4/8/PPPP4/6K1 w - -", "KING_ATTACKS", 15,
     -30},
    // Without a queen the rook's attack is not widened: 1 attacker, scale 1.
    {"a rook alone", "6k1/pppppppp/8/8/3r4/8/PPPPPPPP/6K1 w - -", "KING_ATTACKS", 15, -15},
    // Knight outposts on c5..f5 and c6..f6 only.
    {"knight outpost on d5 with a pawn in front", "4k3/pp3ppp/3p4/3N4/2P5/8/8/4K3 w",
     "KNIGHT_OUTPOST", 11, 22},
    {"knight outpost without a pawn in front", "4k3/pp3ppp/8/3N4/2P5/3p4/8/4K3 w",
     "KNIGHT_OUTPOST", 11, 11},
    {"d4 is no outpost square of this form", "4k3/pp3ppp/8/8/3N4/2P5/8/4K3 w",
     "KNIGHT_OUTPOST", 11, 0},
    {"knight outpost on c6", "4k3/p3pppp/2N5/1P6/8/8/8/4K3 w", "KNIGHT_OUTPOST", 11, 11},
    {"Black knight outpost on e4", "4k3/8/8/5p2/4n3/4P3/PPP1P1PP/4K3 w", "KNIGHT_OUTPOST", 11,
     -22},
    // The boxed-in rook needs no lost castling right.
    {"boxed in while castling rights remain", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w kq -",
     "BOXED_IN_ROOK", 45, -45},
    {"rook on an open file", "4k3/8/8/8/8/8/8/R3K3 w", "ROOK_OPEN_FILE", 45, 45},
    {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w", "BISHOP_PAIR", 35, 35},
    {"side to move at stage 12", "4k3/8/8/8/8/8/8/R3K3 w", "SIDE_ON_MOVE", 11, 1},
    // The weights carried in the vector that no term reads.
    {"BISHOP_OUTPOST reads nothing", "4k3/pp3ppp/3p4/3B4/2P5/8/8/4K3 w", "BISHOP_OUTPOST", 15,
     0},
    {"OUTPOST_2 reads nothing", "4k3/pp3ppp/3p4/3N4/2P5/8/8/4K3 w", "OUTPOST_2", 15, 0},
};

TEST_F(learn_eval, terms_isolated_by_their_weights) {
  for (const term_case& c : LEARN_TERM_CASES) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    const int without = scored_with(c, 0);
    const int with = scored_with(c, c.weight);
    restore_defaults();
    EXPECT_EQ(with - without, c.delta);
  }
}

struct stage_case {
  const char* fen;
  int stage;
};

TEST_F(learn_eval, stage_of_the_pawn_structure) {
  const stage_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
      {"4k3/pppp4/8/8/8/8/PPPP4/4K3 w", 8},
      // Pawns beyond the middle count as gone: White's on rank 5, Black's on rank 4.
      {"4k3/8/8/PPPP4/pppp4/8/8/4K3 w", 12},
      {"4k3/8/8/8/8/8/8/4K3 w", 12},
  };
  for (const stage_case& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(pawn_stage(setup(c.fen)), c.stage);
  }
}

TEST_F(learn_eval, king_attack_counts_are_stored_in_the_position) {
  position p = setup("6k1/pppppppp/8/8/3q4/8/PPPPPPPP/6K1 w - -");
  p.score_pos(&game);
  EXPECT_EQ(p.king_attack[BLACK], 3);
  EXPECT_EQ(p.king_attack[WHITE], 0);
  // Own pieces near the king lower the count, which then stays at least 0.
  position q = setup("6k1/pppppppp/8/8/3r4/5N2/PPPPPPPP/6K1 w - -");
  q.score_pos(&game);
  EXPECT_EQ(q.king_attack[BLACK], 0);
  // After stage 9 there are no counts.
  position r = setup("4k3/8/8/3q4/8/8/8/4K2Q w");
  r.score_pos(&game);
  EXPECT_EQ(r.king_attack[BLACK], 0);
  EXPECT_EQ(r.king_attack[WHITE], 0);
}

TEST_F(learn_eval, two_knights_are_not_drawn_by_the_rule) {
  EXPECT_EQ(fresh(setup("4k3/8/8/8/8/8/8/3NK3 w")), 1);
  EXPECT_EQ(fresh(setup("4k3/8/8/8/8/8/8/3BK3 b")), 1);
  EXPECT_GT(fresh(setup("4k3/8/8/8/8/8/8/2NNK3 w")), 1);
}

TEST_F(learn_eval, early_return_far_outside_the_window) {
  // Three queens up: far above a window around 0. Positions that differ only in where the
  // queens stand get the same early score, but not with the widest window.
  position a = setup("4k3/8/8/8/8/8/8/QQQ1K3 w");
  position b = setup("4k3/8/8/8/3Q4/2Q5/1Q6/4K3 w");
  const int wide_a = position(a).score_pos(-10000000, 10000000, &game);
  const int wide_b = position(b).score_pos(-10000000, 10000000, &game);
  EXPECT_NE(wide_a, wide_b);
  EXPECT_EQ(position(a).score_pos(&game), wide_a);
  const int early_a = position(a).score_pos(-10, 10, &game);
  const int early_b = position(b).score_pos(-10, 10, &game);
  EXPECT_EQ(early_a, early_b);
  EXPECT_NE(early_a, wide_a);
  // With Black to move the score is far below the window instead.
  position c = setup("4k3/8/8/8/8/8/8/QQQ1K3 b");
  position d = setup("4k3/8/8/8/3Q4/2Q5/1Q6/4K3 b");
  const int early_c = position(c).score_pos(-10, 10, &game);
  EXPECT_LT(early_c, -330);
  EXPECT_EQ(position(d).score_pos(-10, 10, &game), early_c);
  EXPECT_NE(position(c).score_pos(&game), early_c);
  // Within EARLY_EXIT (320) of the window the whole score is returned.
  EXPECT_EQ(position(a).score_pos(early_a - 400, early_a - 321, &game), early_a);
  EXPECT_EQ(position(a).score_pos(early_a - 400, early_a - 320, &game), wide_a);
  EXPECT_EQ(position(a).score_pos(early_a + 321, early_a + 400, &game), early_a);
  EXPECT_EQ(position(a).score_pos(early_a + 320, early_a + 400, &game), wide_a);
}

TEST_F(learn_eval, the_pawn_table_is_bypassed_while_learning) {
  position p = setup("4k3/8/8/8/8/8/P7/R3K3 w");
  const int before = fresh(p);
  ASSERT_TRUE(set_score_value("PAWN_ISLAND", 113));
  const uint64_t hits = game.ts.pawn_hash_hits;
  EXPECT_EQ(white_view(p), before);  // the old entry is used
  EXPECT_EQ(game.ts.pawn_hash_hits, hits + 1);
  game.learning = 1;
  EXPECT_EQ(white_view(p), before - 100);  // rebuilt with the new weight
  EXPECT_EQ(game.ts.pawn_hash_hits, hits + 1);
  game.learning = 0;
  EXPECT_EQ(white_view(p), before - 100);  // and the rebuilt entry is kept
}

TEST_F(learn_eval, cached_and_uncached_scores_agree) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
      "8/8/4k3/8/2p5/8/B2K4/8 w - -",
      "4k3/8/8/8/8/8/8/3NK3 w",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const position p = setup(fen);
    const int first = fresh(p);
    EXPECT_NE(first, 0);
    EXPECT_EQ(white_view(p), first);  // from the pawn table
    close_hash();
    EXPECT_EQ(white_view(p), first);  // without any table
    open_hash();
  }
}

TEST_F(learn_eval, colour_mirror_without_rooks_and_queens) {
  // Trapped bishops, shields, outposts and passed pawns of both colours.
  const char* const fens[] = {
      "4k3/B1p5/1p6/8/8/8/8/4K3 w - -",
      "1n3bk1/pppppp2/6p1/8/8/1P6/P1PPPPPP/1K3BN1 w - -",
      "4k3/pp3ppp/3p4/3N4/2P5/8/8/4K3 b - -",
      "2b1k1n1/p4ppp/1p6/2P1p3/8/5N2/PP3PPP/2B1K3 w - -",
      "6k1/5ppp/8/3N4/8/8/1b3PPP/6K1 b - -",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const int a = fresh(setup(fen));
    EXPECT_EQ(fresh(setup(mirrored(fen))), -a) << mirrored(fen);
  }
}

}  // namespace
