// Castling in the learning form: only from e1 and e8 with the corner rooks, never out of, through
// or into check.
#include "board_test_util.h"

namespace {

struct castling_case {
  const char* fen;
  const char* castling;  // "O-O" or "O-O-O"
  int expected;          // 1 legal, 0 refused when made, -1 not generated
};

const castling_case CASTLING_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O-O", 1},
    // In check: a rook on e8 gives check along the e-file.
    {"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", "O-O", -1},
    {"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", -1},
    {"r3k2r/8/8/8/8/8/8/4R1K1 b kq -", "O-O", -1},
    // Through an attacked square (f1 and d1), into an attacked square (g1 and c1).
    {"5rk1/8/8/8/8/8/8/R3K2R w KQ -", "O-O", 0},
    {"3r2k1/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", 0},
    {"6r1/8/8/1k6/8/8/8/R3K2R w KQ -", "O-O", 0},
    {"2r5/8/8/1k6/8/8/8/R3K2R w KQ -", "O-O-O", 0},
    // b1 attacked does not matter: the king does not cross it.
    {"1r6/8/8/2k5/8/8/8/R3K2R w KQ -", "O-O-O", 1},
    // A blocked path.
    {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq -", "O-O", 0},
    // No Chess960 in this form: a king off e1 never castles, file letters give no right.
    {"r4rk1/8/8/8/8/8/8/1R1K3R w KQ -", "O-O", -1},
    {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", "O-O", -1},
};

TEST(learning_castling, generated_and_made_only_when_legal) {
  for (const castling_case& c : CASTLING_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.castling);
    const position p = from_fen(c.fen);
    position after;
    EXPECT_EQ(try_move(p, c.castling, &after), c.expected);
    if (c.expected == 1) {
      const int me = p.wtm;
      const int home = me == WHITE ? 0 : 56;
      const bool king_side = std::string(c.castling) == "O-O";
      EXPECT_EQ(after.sq[home + (king_side ? 5 : 3)], ROOK + 8 * me);
      EXPECT_EQ(after.sq[home + (king_side ? 7 : 0)], EMPTY);
      EXPECT_EQ(after.castled[me], 1);
      EXPECT_EQ(after.castle & (me == WHITE ? 3 : 12), 0);
    }
  }
}

TEST(learning_castling, setup_keeps_rights_only_for_home_king_and_corner_rook) {
  EXPECT_EQ(from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -").castle, 15);
  EXPECT_EQ(from_fen("r3k2r/8/8/8/8/8/8/1R2K2R w KQkq -").castle, 15 - WHITE_OOO);
  EXPECT_EQ(from_fen("r3k2r/8/8/8/8/8/8/R2K3R w KQkq -").castle, BLACK_OO | BLACK_OOO);
  EXPECT_EQ(from_fen("r3k2r/8/8/8/8/8/8/R3K2R w AHah -").castle, 0);
}

}  // namespace
