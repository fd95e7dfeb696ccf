// The console board diagram, compared byte for byte with what drawboard writes to stdout.
#include <gtest/gtest.h>

#include <string>

#include "control/display.h"
#include "control/game_rec.h"
#include "text_fixtures.h"

namespace {

std::string drawn() {
  testing::internal::CaptureStdout();
  drawboard();
  return testing::internal::GetCapturedStdout();
}

const char* const RULE = "\n  +---+---+---+---+---+---+---+---+\n";

// One rank line: its digit, the cells and the status text.
std::string rank_line(int rank, const std::string& cells, const std::string& status) {
  return RULE + std::to_string(rank) + " | " + cells + status;
}

const std::string FOOTER =
    "\n  +---+---+---+---+---+---+---+---+\n    a   b   c   d   e   f   g   h  \n\n";

// Empty ranks: rank 6 and 4 start with a light square, rank 5 and 3 with a dark one.
const std::string LIGHT_FIRST = "  | \b:::|   | \b:::|   | \b:::|   | \b:::| ";
const std::string DARK_FIRST = "\b:::|   | \b:::|   | \b:::|   | \b:::|   | ";

void play(const char* coords) {
  position before = game.pos;
  for (const move& m : legal_moves(before)) {
    if (coordinate_text(m) == coords) {
      game.last_pos = before;
      game.pos.exec_move(m, 0);
      return;
    }
  }
  ADD_FAILURE() << "no legal move " << coords;
}

}  // namespace

TEST(board_display, start_position_exactly) {
  ASSERT_TRUE(set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  std::string want =
      rank_line(8, "\b<R>| \b<N>| \b<B>| \b<Q>| \b<K>| \b<B>| \b<N>| \b<R>| ",
                "   White to move") +
      rank_line(7, "\b<P>| \b<P>| \b<P>| \b<P>| \b<P>| \b<P>| \b<P>| \b<P>| ",
                "   castle: KQkq") +
      rank_line(6, LIGHT_FIRST, "") + rank_line(5, DARK_FIRST, "") +
      rank_line(4, LIGHT_FIRST, "   fifty: 0") +
      rank_line(3, DARK_FIRST, "   Computer time: 5 seconds") +
      rank_line(2, "P | P | P | P | P | P | P | P | ", "") +
      rank_line(1, "R | N | B | Q | K | B | N | R | ", "") + FOOTER;
  EXPECT_EQ(drawn(), want);
}

TEST(board_display, last_move_en_passant_and_fifty_lines) {
  ASSERT_TRUE(set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  play("e2e4");
  std::string board = drawn();
  EXPECT_NE(board.find("   Black to move"), std::string::npos);
  EXPECT_NE(board.find("\n5 | \b:::|   | \b:::|   | \b:::|   | \b:::|   |    last: e4\n"),
            std::string::npos);
  EXPECT_EQ(board.find("ep:"), std::string::npos);

  play("g8f6");
  play("e4e5");
  play("d7d5");
  board = drawn();
  EXPECT_NE(board.find("   ep: d6\n"), std::string::npos);
  EXPECT_NE(board.find("   last: d5\n"), std::string::npos);
  EXPECT_NE(board.find("   fifty: 0\n"), std::string::npos);

  ASSERT_TRUE(set_fen("4k3/8/8/8/8/8/8/4K2R w - -"));
  game.pos.fifty = 3;
  game.p_side = BLACK;
  game.timeleft[WHITE] = 12345.0f;
  board = drawn();
  EXPECT_NE(board.find("   castle: -\n"), std::string::npos);
  EXPECT_NE(board.find("   fifty: 2\n"), std::string::npos);
  EXPECT_NE(board.find("   Computer time: 123 seconds\n"), std::string::npos);
  EXPECT_EQ(board.find("last:"), std::string::npos);
}

// After a takeback the position before the last move is no longer the one the last move was
// played from; the diagram then leaves the last-move line out instead of printing a wrong move.
TEST(board_display, stale_last_position_prints_no_last_move) {
  ASSERT_TRUE(set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  play("e2e4");
  play("e7e5");
  position after_e4 = game.last_pos;
  play("g1f3");
  game.last_pos = after_e4;
  EXPECT_EQ(drawn().find("last:"), std::string::npos);
}
