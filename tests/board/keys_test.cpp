/*
 * Pins the hash keys down from both ends: sample codes are compared with fixed numbers, the start
 * key is rebuilt by hand from the board, and positions reached by moves must match the same
 * positions read from a FEN. hcode covers pieces, castling rights, en-passant square and side to
 * move, while pcode covers the pawns alone. Since keys are built by XOR, a test can state the
 * exact difference a move should make.
 */
#include <set>

#include "board_test_util.h"

namespace {

TEST(hash_keys, example_codes) {
  EXPECT_EQ(SIDE_KEY, 0x6301a8326acfafb0ULL);
  EXPECT_EQ(hval[7][12], 0x2c3279671812b7deULL);
  EXPECT_EQ(hval[12][4], 0xe7a170babefe9ac7ULL);
  EXPECT_EQ(hval[10][3], 0x18bc114b841ceba5ULL);
  EXPECT_EQ(hval[10][5], 0x5a081285bb690602ULL);
  EXPECT_EQ(hval[4][59], 0x37f0911ae685ba41ULL);
  EXPECT_EQ(hval[4][61], 0xf2e0306bc5626b2fULL);
  EXPECT_EQ(castle_code[0], 0x445635bb56dfa571ULL);
  EXPECT_EQ(ep_code[0], 0x6340fad9b27cf60bULL);
}

TEST(hash_keys, all_793_codes_are_distinct_and_non_zero) {
  std::set<uint64_t> codes;
  for (int s = 0; s < 64; s++) EXPECT_EQ(hval[0][s], 0u);
  for (int row = 1; row <= 12; row++) {
    for (int s = 0; s < 64; s++) codes.insert(hval[row][s]);
  }
  for (uint64_t c : castle_code) codes.insert(c);
  for (uint64_t c : ep_code) codes.insert(c);
  codes.insert(SIDE_KEY);
  // Twelve piece rows of 64 squares give 768 codes, and the castling, en-passant and side codes
  // supply the other 25. The set drops duplicates, so a single collision would leave 792.
  EXPECT_EQ(codes.size(), 793u);
  EXPECT_EQ(codes.count(0), 0u);
}

TEST(hash_keys, start_position_key_follows_the_definition) {
  const position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  uint64_t h = 0, pawns = 0;
  for (int s = 0; s < 64; s++) {
    if (p.sq[s] == EMPTY) continue;
    // Black pieces use rows 1 to 6 and White pieces rows 7 to 12: a White king, type 6, lands in
    // row 12.
    const int row = piece_type(p.sq[s]) + (piece_colour(p.sq[s]) == WHITE ? 6 : 0);
    h ^= hval[row][s];
    if (piece_type(p.sq[s]) == PAWN) pawns ^= hval[row][s];
  }
  // SIDE_KEY is part of the key when White is to move.
  EXPECT_EQ(p.hcode, h ^ castle_code[15] ^ SIDE_KEY);
  EXPECT_EQ(p.pcode, pawns);
}

TEST(hash_keys, same_position_by_different_roads_has_one_key) {
  const position start = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  position p = start;
  play(p, "g1f3 g8f6 f3g1 f6g8");
  EXPECT_EQ(p.hcode, start.hcode);
  EXPECT_EQ(p.pcode, start.pcode);

  // Black to move: set up directly, and reached by moves.
  position moved = start;
  play(moved, "e2e4");
  const position direct = from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(direct.hcode, moved.hcode);
  // No Black pawn stands on d4 or f4, so the e3 of the FEN is dropped and leaves no trace in the
  // key.
  EXPECT_EQ(direct.ep, 0);
  const position white = from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(white.hcode ^ direct.hcode, SIDE_KEY);

  // An en-passant square that a pawn can use is part of the key either way.
  position ep_moved = from_fen("rnbqkbnr/ppp1pppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  play(ep_moved, "e4e5 f7f5");
  const position ep_direct = from_fen("rnbqkbnr/ppp1p1pp/8/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6");
  EXPECT_EQ(ep_moved.ep, square("f6"));
  EXPECT_EQ(ep_direct.hcode, ep_moved.hcode);
}

TEST(hash_keys, quiet_piece_move_changes_only_piece_and_side_codes) {
  position p = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const position before = p;
  play(p, "e1d1");  // the king move clears both White rights
  // The code for the old rights (15) is folded out and the one for the new rights (12) folded in.
  EXPECT_EQ(p.hcode, before.hcode ^ hval[12][E1] ^ hval[12][D1] ^ SIDE_KEY ^ castle_code[15] ^
                         castle_code[12]);
  p = from_fen("4k3/8/8/8/8/8/8/1N2K3 w - -");
  const position q = p;
  play(p, "b1c3");
  // castle_code[0] is not zero, but the rights stay 0 throughout, so it cancels here.
  EXPECT_EQ(p.hcode, q.hcode ^ hval[8][B1] ^ hval[8][square("c3")] ^ SIDE_KEY);
  EXPECT_EQ(p.pcode, q.pcode);
}

TEST(hash_keys, promotion_leaves_the_pawn_key) {
  position p = from_fen("4k3/P7/8/8/8/8/1P6/4K3 w - -");
  play(p, "a7a8q");
  const position same_pawns = from_fen("Q3k3/8/8/8/8/8/1P6/4K3 b - -");
  EXPECT_EQ(p.pcode, same_pawns.pcode);
  EXPECT_EQ(p.hcode, same_pawns.hcode);
}

}  // namespace
