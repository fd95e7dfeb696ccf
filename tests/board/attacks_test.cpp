/*
 * Checks the precomputed attack tables and the attack queries of a position built on them. The
 * table test compares single squares and then sums over the whole board, so an error on one square
 * shows up in a total. The other tests set up small positions where one man decides the answer.
 */
#include "board_test_util.h"

namespace {

int bits(uint64_t b) { return __builtin_popcountll(b); }

TEST(attack_tables, distances_and_lines) {
  gen_check_table();
  // Despite the name, the distance is the larger of the file and rank differences, as a king
  // walks: a1 to h8 is 7, and e4 to f6 is max(1, 2) = 2.
  EXPECT_EQ(taxi_cab[A1][H8], 7);
  EXPECT_EQ(taxi_cab[square("e4")][square("e4")], 0);
  EXPECT_EQ(taxi_cab[square("e4")][square("f6")], 2);
  EXPECT_EQ(bits(rook_check_table[A1]), 14);
  EXPECT_EQ(bits(bishop_check_table[A1]), 7);
  EXPECT_EQ(bits(bishop_check_table[square("d4")]), 13);
  EXPECT_EQ(knight_check_table[A1], (uint64_t(1) << square("b3")) | (uint64_t(1) << square("c2")));
  EXPECT_EQ(bits(knight_check_table[square("d4")]), 8);

  int rook = 0, bishop = 0, knight = 0, neighbours = 0;
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(check_table[i], slide_check_table[i]);
    EXPECT_EQ(slide_check_table[i], rook_check_table[i] | bishop_check_table[i]);
    EXPECT_EQ(rook_check_table[i] & bishop_check_table[i], 0u);
    rook += bits(rook_check_table[i]);
    bishop += bits(bishop_check_table[i]);
    knight += bits(knight_check_table[i]);
    for (int j = 0; j < 64; j++) {
      EXPECT_EQ(taxi_cab[i][j], taxi_cab[j][i]);
      neighbours += taxi_cab[i][j] == 1;
    }
  }
  EXPECT_EQ(rook, 896);
  // The reach grows away from the edge: 28 * 7 + 20 * 9 + 12 * 11 + 4 * 13 = 560.
  EXPECT_EQ(bishop, 560);
  EXPECT_EQ(knight, 336);
  // Ordered pairs, so each neighbourhood counts twice: 4 corners * 3 + 24 edge squares * 5 + 36
  // inner squares * 8 = 420.
  EXPECT_EQ(neighbours, 420);
}

TEST(attacked, start_position) {
  const position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(p.attacked(square("f3"), WHITE), 1);
  EXPECT_EQ(p.attacked(square("e4"), WHITE), 0);
  EXPECT_EQ(p.attacked(square("f6"), BLACK), 1);
}

TEST(attacked, pawn_attacks_do_not_wrap_around_the_board) {
  position p = from_fen("4k3/8/8/8/8/8/7P/4K3 w - -");
  EXPECT_EQ(p.attacked(square("g3"), WHITE), 1);
  EXPECT_EQ(p.attacked(square("a3"), WHITE), 0);
  p = from_fen("4k3/8/8/8/8/8/1P6/4K3 w - -");
  EXPECT_EQ(p.attacked(square("a3"), WHITE), 1);
  p = from_fen("4k3/p7/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(p.attacked(square("b6"), BLACK), 1);
  EXPECT_EQ(p.attacked(square("h7"), BLACK), 0);
}

TEST(slide_attack_xray, looks_through_the_vacated_square) {
  position p = from_fen("4r3/8/8/8/8/8/4B3/4K2k w - -");
  EXPECT_EQ(p.hor_slide_attack_xray(E1, square("e2")), 1);
  p = from_fen("4r3/8/8/4n3/8/8/4B3/4K2k w - -");
  // The knight on e5 still blocks the file once e2 is ignored.
  EXPECT_EQ(p.hor_slide_attack_xray(E1, square("e2")), 0);
  p = from_fen("4R3/8/8/8/8/8/4B3/4K2k w - -");
  EXPECT_EQ(p.hor_slide_attack_xray(E1, square("e2")), 0);
  p = from_fen("7b/8/8/8/8/8/1N6/K6k w - -");
  EXPECT_EQ(p.dia_slide_attack_xray(A1, square("b2")), 1);
  EXPECT_EQ(p.dia_slide_attack_xray(A1, square("a2")), 0);
}

}  // namespace
