/*
 * Checks the state of a newly built game record and how takeback rewinds the global game. The
 * takeback tests set up a position, play moves through record, which fills the move and hash
 * histories, and use copies saved on the way as the expected positions. The result of takeback is
 * checked too: it is the number of half-moves really undone, which can be less than the number
 * asked for.
 */
#include <cstring>
#include <memory>

#include "board_test_util.h"
#include "control/control.h"
#include "control/settings.h"
#include "control/xboard.h"

namespace {

// Plays a move on the global game the way the move maker records it.
void record(const char* text) {
  const move m = find_move(game.pos, text);
  ASSERT_FALSE(m.is_null()) << text;
  // Slot half_move - 1 holds the move played from the current position, while its hash goes one
  // slot further, after the increment. From the start, e2e4 lands in move_history[0] and the new
  // hash in hash_history[1], so hash_history[0] stays the set-up position.
  game.move_history[game.half_move - 1] = m;
  position next = game.pos;
  ASSERT_EQ(next.exec_move(m, 0), 1) << text;
  game.pos = next;
  game.half_move++;
  game.hash_history[game.half_move - 1] = game.pos.hcode;
}

// Restores the global xboard flag after each test, so the setting does not leak into tests that
// run later in the same process.
class takeback_test : public testing::Test {
 protected:
  void SetUp() override {
    saved_xboard_ = xboard;
    xboard = 1;  // no board drawing
  }
  void TearDown() override { xboard = saved_xboard_; }
  int saved_xboard_ = 0;
};

TEST(game_rec, constructed_state) {
  // The record contains the whole search tree with its 201 plies and a 201 by 201 table of lines,
  // which is a lot for a stack frame.
  auto g = std::make_unique<game_rec>();
  EXPECT_EQ(g->half_move, 1);
  EXPECT_EQ(g->p_side, 1);
  EXPECT_EQ(g->book, 1);
  EXPECT_EQ(g->force, 0);
  EXPECT_EQ(g->skill, 100);
  EXPECT_FLOAT_EQ(g->base, 5.0f);
  EXPECT_FLOAT_EQ(g->timeleft[WHITE], 500.0f);
  EXPECT_FLOAT_EQ(g->timeleft[BLACK], 500.0f);
  EXPECT_EQ(g->ts.max_depth, 200);
  EXPECT_EQ(g->ts.max_time, 3600000);
  EXPECT_EQ(g->ts.h_id, 1);
  EXPECT_EQ(g->ts.root_tb, -1);
  EXPECT_EQ(g->ts.last_depth, 1);
  for (int i = 0; i <= MAX_PLY; i++) {
    // The tree's own constructor links the plies to no game, so the record must have linked them
    // to itself.
    EXPECT_EQ(g->ts.node[i].gr, g.get());
    EXPECT_EQ(g->ts.node[i].ply, i);
  }
  EXPECT_EQ(g->pos.castle, 15);
  EXPECT_EQ(g->pos.plist[WHITE][KING][1], E1);
  EXPECT_EQ(g->reset_pos.hcode, g->pos.hcode);
  EXPECT_EQ(g->hash_history[0], g->pos.hcode);
}

TEST_F(takeback_test, one_half_move_keeps_the_human_on_white) {
  ASSERT_EQ(setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  record("e2e4");
  const position after_e4 = game.pos;
  record("e7e5");
  const position after_e5 = game.pos;
  record("g1f3");
  EXPECT_EQ(takeback(1), 1);
  EXPECT_EQ(game.half_move, 3);
  EXPECT_EQ(game.p_side, 1);
  EXPECT_EQ(game.pos.hcode, after_e5.hcode);
  EXPECT_EQ(std::memcmp(game.pos.sq, after_e5.sq, sizeof after_e5.sq), 0);
  EXPECT_EQ(game.movelist.count, 29 + 2);  // 29 legal moves plus two blocked castling moves
  // The display's last move is e7-e5, played on the position after e2-e4.
  EXPECT_EQ(text_of(game.pos.last), "e7e5");
  EXPECT_EQ(game.last_pos.hcode, after_e4.hcode);
}

TEST_F(takeback_test, two_half_moves_back_to_the_start) {
  ASSERT_EQ(setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  const position start = game.pos;
  record("e2e4");
  record("e7e5");
  EXPECT_EQ(takeback(2), 2);
  EXPECT_EQ(game.half_move, 1);
  EXPECT_EQ(game.p_side, 1);
  // Comparing the bytes of the whole position also covers fields such as the last move, which an
  // equal hash code would not prove.
  EXPECT_EQ(std::memcmp(&game.pos, &start, sizeof start), 0);
}

TEST_F(takeback_test, back_to_a_set_up_with_black_to_move) {
  ASSERT_EQ(setup_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), 1);
  const position start = game.pos;
  record("O-O");
  record("O-O-O");
  // With Black to move the set-up starts at half-move 2, so two castling moves lead to 4 and the
  // takeback returns to 2, not 1.
  EXPECT_EQ(game.half_move, 4);
  EXPECT_EQ(takeback(2), 2);
  EXPECT_EQ(game.half_move, 2);
  EXPECT_EQ(std::memcmp(&game.pos, &start, sizeof start), 0);
}

TEST_F(takeback_test, never_before_the_set_up) {
  ASSERT_EQ(setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  const position start = game.pos;
  EXPECT_EQ(takeback(1), 0);
  EXPECT_EQ(game.half_move, 1);
  record("d2d4");
  // Two half-moves are asked for but only one was played since the set-up, so the result is 1.
  EXPECT_EQ(takeback(2), 1);
  EXPECT_EQ(game.half_move, 1);
  EXPECT_EQ(std::memcmp(&game.pos, &start, sizeof start), 0);

  ASSERT_EQ(setup_fen("4k3/8/8/8/8/8/8/4K2R b K -"), 1);
  EXPECT_EQ(takeback(2), 0);
  EXPECT_EQ(game.half_move, 2);
}

// A side switch (white, black) is kept in the record by the moves that follow it: a takeback
// replays it and returns to the position before the move taken back, side to move included, and
// the saved text shows it as the null move "--" of the side passed over.
TEST_F(takeback_test, a_side_switch_is_replayed_and_saved) {
  // Drops the header of the saved text, which ends at the first blank line, and keeps the moves.
  auto moves_of = [](const std::string& text) { return text.substr(text.find("\n\n") + 2); };
  ASSERT_EQ(setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  const position start = game.pos;
  record("e2e4");
  ASSERT_EQ(xboard_command("white"), 1);
  const position switched = game.pos;
  EXPECT_EQ(game.hash_history[game.half_move - 1], switched.hcode);
  record("d2d4");
  record("e7e5");
  const position after_e5 = game.pos;
  record("g1f3");
  EXPECT_EQ(moves_of(game_text(game, "", "", "", "", " *")), "1. e4 -- 2. d4 e5 3. Nf3  *");

  EXPECT_EQ(takeback(1), 1);
  EXPECT_EQ(std::memcmp(&game.pos, &after_e5, sizeof after_e5), 0);
  EXPECT_EQ(moves_of(game_text(game, "", "", "", "", " *")), "1. e4 -- 2. d4 e5  *");
  EXPECT_EQ(takeback(2), 2);
  EXPECT_EQ(std::memcmp(&game.pos, &switched, sizeof switched), 0);
  // The switch takes no half-move number of its own: e2e4 led to 2, and the position after the
  // switch is still at 2.
  EXPECT_EQ(game.half_move, 2);
  // Undoing e2e4 removes the switch that followed it as well, in one counted half-move.
  EXPECT_EQ(takeback(1), 1);
  EXPECT_EQ(std::memcmp(&game.pos, &start, sizeof start), 0);

  // A switch before the first move: Black moves first, after White's null move.
  ASSERT_EQ(xboard_command("black"), 1);
  record("e7e5");
  record("g1f3");
  EXPECT_EQ(moves_of(game_text(game, "", "", "", "", " *")), "1. -- e5 2. Nf3  *");
  EXPECT_EQ(takeback(1), 1);
  EXPECT_EQ(game.pos.wtm, WHITE);
  EXPECT_EQ(takeback(1), 1);
  // This switch came before the first move, so taking back e7e5 leaves it in force and Black is to
  // move again.
  EXPECT_EQ(game.pos.wtm, BLACK);
}

TEST_F(takeback_test, a_finished_game_can_go_on) {
  ASSERT_EQ(setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  record("f2f3");
  record("e7e5");
  record("g2g4");
  record("d8h4");
  EXPECT_EQ(game.pos.in_check_mate(), 1);
  game.game_over = 1;
  EXPECT_EQ(takeback(1), 1);
  // Taking back the mating move must also clear the finished flag, or the game could not continue.
  EXPECT_EQ(game.game_over, 0);
  EXPECT_EQ(game.pos.in_check_mate(), 0);
  record("d8g5");
  EXPECT_EQ(game.half_move, 5);
}

}  // namespace
