/*
 * Plays moves on small positions and checks what the position then holds: board, piece lists,
 * material, castling rights, en-passant square, fifty-move count, check flag and game stage. play
 * changes a position in place, while try_move leaves its argument alone, returns whether the move
 * was legal and can hand back the result. Material is counted from the side to move, so the
 * expected balance changes sign after a move. The last tests turn to position_is_ok itself, which
 * the others use as a full consistency check.
 */
#include "board_test_util.h"

#include "eval/values.h"

namespace {

const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(gen_code, start_position) {
  position p = from_fen(START);
  EXPECT_EQ(p.material, 0);
  for (int c = 0; c < 2; c++) {
    // Pawns are left out of this count but the king is in it: 2 + 2 + 2 + 1 + 1 = 8.
    EXPECT_EQ(p.pieces[c], 8);
    const int counts[7] = {0, 8, 2, 2, 2, 1, 1};
    for (int t = PAWN; t <= KING; t++) {
      EXPECT_EQ(p.plist[c][t][0], counts[t]);
      // Entry 0 of a piece list is its length and the squares start at entry 1. gen_code fills
      // them in rising order.
      for (int i = 2; i <= p.plist[c][t][0]; i++) EXPECT_LT(p.plist[c][t][i - 1], p.plist[c][t][i]);
    }
  }
  EXPECT_EQ(p.plist[WHITE][KING][1], E1);
  EXPECT_EQ(p.plist[BLACK][KING][1], E8);
  p.wtm = BLACK;
  p.gen_code();
  EXPECT_EQ(p.material, 0);

  EXPECT_EQ(from_fen("4k3/8/8/8/8/8/8/R3K3 w - -").material, value[ROOK]);
  EXPECT_EQ(from_fen("4k3/8/8/8/8/8/8/R3K3 b - -").material, -value[ROOK]);
}

TEST(move_code, packs_four_bytes) {
  const move m(square("e2"), square("e4"), MOVE_PAWN | MOVE_DOUBLE);
  // From the lowest byte up: e2 is 12 (0x0c), e4 is 28 (0x1c), the two type flags make 0x18, and
  // the top byte is zero.
  EXPECT_EQ(m.code(), 0x00181c0cu);
  EXPECT_EQ(move::from_code(m.code()), m);
  EXPECT_TRUE(move().is_null());
}

TEST(exec_move, en_passant_square_and_capture) {
  position p = from_fen(START);
  play(p, "e2e4");
  // The square is recorded only if an enemy pawn could capture there. Nothing stands on d4 or f4
  // now, but after e4e5 the reply d7d5 does leave d6 behind.
  EXPECT_EQ(p.ep, 0);
  play(p, "g8f6 e4e5 d7d5");
  EXPECT_EQ(p.ep, square("d6"));
  const int material = p.material;
  // A count other than zero makes the reset by the capture visible.
  p.fifty = 7;
  play(p, "e5d6");
  EXPECT_EQ(p.sq[square("d5")], EMPTY);
  // White gains a pawn and the turn passes to Black, so the sum is negated.
  EXPECT_EQ(p.material, -(material + value[PAWN]));
  EXPECT_EQ(p.fifty, 0);
  EXPECT_TRUE(position_is_ok(p));
}

TEST(exec_move, en_passant_that_exposes_the_king_on_the_rank_is_illegal) {
  const position p = from_fen("8/8/8/K2pP2r/8/8/8/7k w - d6");
  // The capture takes both d5 and e5 off the fifth rank, which opens the line from the rook on h5
  // to the king on a5. After e5e6 the pawn on d5 still blocks it.
  EXPECT_EQ(try_move(p, "e5d6"), 0);
  EXPECT_EQ(try_move(p, "e5e6"), 1);
}

TEST(exec_move, castling_through_or_into_attack) {
  struct castling_case {
    const char* fen;
    int legal;
  };
  const castling_case cases[] = {
      {"5rk1/8/8/8/8/8/8/4K2R w K -", 0},  // f1 attacked
      {"k5r1/8/8/8/8/8/8/4K2R w K -", 0},  // g1 attacked
      {"7k/7r/8/8/8/8/8/4K2R w K -", 1},   // only the rook is attacked
      {"4k3/8/8/8/8/8/8/4KN1R w K -", 0},  // f1 blocked
      {"4k3/8/8/8/8/8/8/R1N1K3 w Q -", 0}, // c1 blocked
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q -", 1}, // b1 attacked: only the rook crosses it
      {"3rk3/8/8/8/8/8/8/R3K3 w Q -", 0},  // d1 attacked
  };
  for (const castling_case& c : cases) {
    SCOPED_TRACE(c.fen);
    const position p = from_fen(c.fen);
    // Each case grants a single right, so that right decides which castling to try.
    const char* text = p.castle & WHITE_OO ? "O-O" : "O-O-O";
    position after;
    EXPECT_EQ(try_move(p, text, &after), c.legal);
  }
  const position p = from_fen("7k/7r/8/8/8/8/8/4K2R w K -");
  position after;
  ASSERT_EQ(try_move(p, "O-O", &after), 1);
  EXPECT_EQ(after.castled[WHITE], 1);
  EXPECT_EQ(after.castle & (WHITE_OO | WHITE_OOO), 0);
  EXPECT_EQ(after.sq[F1], ROOK + 8);
  EXPECT_EQ(after.sq[G1], KING + 8);
  EXPECT_EQ(after.sq[H1], EMPTY);
  // Castling is neither a capture nor a pawn move, so the count goes on.
  EXPECT_EQ(after.fifty, 1);
}

TEST(exec_move, castling_never_leaves_check) {
  position p = from_fen("4r1k1/8/8/8/8/8/8/4K2R w K -");
  ASSERT_EQ(p.check, 1);
  // The move is built by hand because the generator lists no castling in check; exec_move has to
  // refuse it on its own.
  EXPECT_EQ(p.exec_move(move(E1, G1, MOVE_CASTLE), 0), 0);
}

TEST(exec_move, refuses_a_move_of_no_own_piece) {
  position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  position q = p;
  // The first move starts from an empty square, the second from an enemy pawn. A fresh copy is
  // taken in between, so that the first attempt cannot influence the second.
  EXPECT_EQ(q.exec_move(move(square("e3"), square("e4"), MOVE_PAWN), 0), 0);
  q = p;
  EXPECT_EQ(q.exec_move(move(square("e7"), square("e5"), MOVE_PAWN | MOVE_DOUBLE), 0), 0);
}

TEST(exec_move, chess960_castling_moves_king_and_rook_to_their_squares) {
  position p = from_fen("2r1k3/8/8/8/8/8/8/RK6 w A -");
  position after;
  ASSERT_EQ(try_move(p, "O-O-O", &after), 0);  // the king's destination is attacked
  p = from_fen("4k3/8/8/8/8/8/8/RK6 w A -");
  ASSERT_EQ(try_move(p, "O-O-O", &after), 1);
  EXPECT_EQ(after.sq[C1], KING + 8);
  EXPECT_EQ(after.sq[D1], ROOK + 8);
  EXPECT_EQ(after.sq[A1], EMPTY);
  EXPECT_EQ(after.sq[B1], EMPTY);

  p = from_fen("4k3/8/8/8/8/8/8/5KR1 w G -");
  // King and rook trade squares here: f1 to g1 and g1 to f1. Each target is the other piece's
  // starting square, so writing one piece before both are lifted would lose the other.
  ASSERT_EQ(try_move(p, "O-O", &after), 1);
  EXPECT_EQ(after.sq[G1], KING + 8);
  EXPECT_EQ(after.sq[F1], ROOK + 8);

  p = from_fen("4k3/8/8/8/8/8/8/6KR w H -");
  // The king already stands on g1 and only the rook moves, so clearing the king's starting square
  // last would erase it.
  ASSERT_EQ(try_move(p, "O-O", &after), 1);
  EXPECT_EQ(after.sq[G1], KING + 8);
  EXPECT_EQ(after.sq[F1], ROOK + 8);
  EXPECT_EQ(after.sq[H1], EMPTY);
  EXPECT_TRUE(position_is_ok(after));
}

TEST(exec_move, rook_moves_and_captures_clear_castling_rights) {
  position p = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  play(p, "h1h2");
  EXPECT_EQ(p.castle, WHITE_OOO | BLACK_OO | BLACK_OOO);
  p = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  play(p, "a1a8");
  // One move costs a right on both sides: the rook leaves a1 and the rook on a8 is captured. Of
  // the rights 15, the bits 2 and 8 go and 5 remains.
  EXPECT_EQ(p.castle, WHITE_OO | BLACK_OO);
}

TEST(exec_move, pinned_pieces) {
  const position p = from_fen("4r2k/8/8/8/8/8/4B3/4K3 w - -");
  EXPECT_EQ(try_move(p, "e2d3"), 0);
  EXPECT_EQ(try_move(p, "e2f1"), 0);
  const position q = from_fen("4r2k/8/8/8/8/8/4R3/4K3 w - -");
  // A pinned rook may still move along the pin line, up to and including the capture of the
  // pinning piece.
  EXPECT_EQ(try_move(q, "e2e5"), 1);
  EXPECT_EQ(try_move(q, "e2e8"), 1);
  EXPECT_EQ(try_move(q, "e2d2"), 0);
}

TEST(exec_move, capturing_queen_promotion) {
  const position p = from_fen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  position after;
  ASSERT_EQ(try_move(p, "a7b8q", &after), 1);
  EXPECT_EQ(-after.material, p.material + value[QUEEN] - value[PAWN] + value[ROOK]);
  // The promoted pawn was not in this count, so the new queen raises it by one.
  EXPECT_EQ(after.pieces[WHITE], p.pieces[WHITE] + 1);
  EXPECT_EQ(after.check, 1);
  EXPECT_EQ(after.sq[square("b8")], QUEEN + 8);
}

TEST(exec_move, check_flag_direct_and_discovered) {
  const position p = from_fen("4k3/8/8/8/4P3/8/8/4Q2K w - -");
  position after;
  // The pawn stays on the e-file and keeps the queen's line closed. The knight below opens that
  // line whichever way it goes, and from f6 it also attacks e8 itself.
  ASSERT_EQ(try_move(p, "e4e5", &after), 1);
  EXPECT_EQ(after.check, 0);
  const position q = from_fen("4k3/8/8/8/4N3/8/8/4Q2K w - -");
  ASSERT_EQ(try_move(q, "e4c3", &after), 1);
  EXPECT_EQ(after.check, 1);
  ASSERT_EQ(try_move(q, "e4f6", &after), 1);
  EXPECT_EQ(after.check, 1);
  // The a-file pawn attacks only b-file squares.
  const position r = from_fen("8/8/8/7k/P7/8/8/K7 w - -");
  // a5 is square 32, and a capture step of 7 without a file test would reach 39, which is h5,
  // where the king stands.
  ASSERT_EQ(try_move(r, "a4a5", &after), 1);
  EXPECT_EQ(after.check, 0);
}

TEST(exec_move, fifty_move_count) {
  position p = from_fen("r3k3/8/8/8/8/8/4P3/R3K3 w Qq -");
  play(p, "a1b1");
  EXPECT_EQ(p.fifty, 1);
  play(p, "a8b8");
  EXPECT_EQ(p.fifty, 2);
  play(p, "e2e3");
  EXPECT_EQ(p.fifty, 0);
  p = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  play(p, "O-O");
  EXPECT_EQ(p.fifty, 1);
}

TEST(in_check_mate, mate_stalemate_and_play_on) {
  position p = from_fen("7k/5Q2/6K1/8/8/8/8/8 b - -");
  // The result is 2 for stalemate, 1 for mate and 0 when a legal move is left; the check flag
  // tells the first two apart.
  EXPECT_EQ(p.in_check_mate(), 2);
  EXPECT_EQ(p.check, 0);
  p = from_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
  EXPECT_EQ(p.in_check_mate(), 1);
  EXPECT_EQ(p.check, 1);
  p = from_fen(START);
  EXPECT_EQ(p.in_check_mate(), 0);
}

TEST(exec_move, game_stage_rises_as_pawns_cross_or_fall) {
  position p = from_fen(START);
  EXPECT_EQ(p.gstage, 0);
  play(p, "e2e4 d7d5 e4d5");  // White's pawn crosses and takes a pawn on its own half
  // In this game the stage equals 16 less the pawns still on their own half. One White pawn has
  // crossed and one Black pawn is gone, so 14 are left and the stage is 2.
  EXPECT_EQ(p.gstage, 2);
  play(p, "d8d5");            // Black recaptures on its own half: a White pawn gone from
  EXPECT_EQ(p.gstage, 2);     // the other half changes nothing
  EXPECT_TRUE(position_is_ok(p));
}

// White's queen against a Black rook and knight: 329 with the default values.
const char* UNBALANCED = "4k3/8/8/3n4/8/2r5/1Q6/4K3 w - -";

// The balance is exactly what position_is_ok accepts: one unit off either way is refused.
void expect_exact_material(const position& p) {
  EXPECT_TRUE(position_is_ok(p));
  for (int off : {-1, 1}) {
    // Only the balance differs from the accepted position, so a refusal can come from nothing
    // else.
    position wrong = p;
    wrong.material += off;
    EXPECT_FALSE(position_is_ok(wrong)) << "material off by " << off;
  }
}

TEST(position_is_ok, holds_material_to_the_board) {
  position p = from_fen(UNBALANCED);
  ASSERT_EQ(p.material, 329);
  expect_exact_material(p);
  play(p, "b2c3");
  ASSERT_EQ(p.material, -(329 + value[ROOK]));
  expect_exact_material(p);
}

// Piece values changed after a set-up: the set-up's balance keeps its count, and each capture
// counts at the value in force when it is made. The check holds it as exactly as before.
TEST(position_is_ok, holds_material_to_the_board_across_changes_of_piece_values) {
#ifndef CORVANE_CHECKS
  GTEST_SKIP() << "only the checked build's positions keep the values they were counted at";
#endif
  // The piece values are global, so they must be put back for the tests that follow. The
  // destructor does this even when a failed ASSERT leaves the test early.
  struct values_kept {
    int saved[7];
    values_kept() { std::memcpy(saved, value, sizeof saved); }
    ~values_kept() { std::memcpy(value, saved, sizeof saved); }
  } kept;
  position p = from_fen(UNBALANCED);
  value[ROOK] = 600;
  value[KNIGHT] = 300;
  EXPECT_EQ(p.material, 329);
  expect_exact_material(p);
  const position set_up = p;
  play(p, "b2c3");
  // The 329 was counted at the old values and stays. Only the captured rook counts at its new
  // value of 600.
  EXPECT_EQ(p.material, -(329 + 600));
  expect_exact_material(p);
  value[QUEEN] = 1000;  // between two moves
  expect_exact_material(p);
  play(p, "d5c3");
  // Black stood at -929 and takes a queen now worth 1000, which makes 71 for Black and -71 for
  // White, to move.
  EXPECT_EQ(p.material, 329 + 600 - 1000);
  expect_exact_material(p);
  // The set-up position's copy kept its own count through the changes.
  expect_exact_material(set_up);
}

}  // namespace
