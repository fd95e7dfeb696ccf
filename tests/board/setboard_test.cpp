#include <cstring>
#include <string>

#include "board_test_util.h"

namespace {

const char* START_BOARD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

TEST(setboard, standard_start) {
  ASSERT_EQ(game.setboard(START_BOARD, 'w', "KQkq", "-"), 1);
  const position& p = game.pos;
  EXPECT_EQ(p.castle, 15);
  EXPECT_EQ(p.castle_rook[0][WHITE], H1);
  EXPECT_EQ(p.castle_rook[1][WHITE], A1);
  EXPECT_EQ(p.castle_rook[0][BLACK], H8);
  EXPECT_EQ(p.castle_rook[1][BLACK], A8);
  EXPECT_EQ(p.gstage, 0);
  EXPECT_EQ(p.ep, 0);
  EXPECT_EQ(p.check, 0);
  EXPECT_EQ(game.half_move, 1);
  EXPECT_EQ(game.p_side, 1);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_EQ(game.hash_history[0], p.hcode);
  EXPECT_EQ(game.reset_pos.hcode, p.hcode);
  for (int s = 0; s < 64; s++) {
    int expected = 15;
    if (s == E1) expected = 12;
    if (s == E8) expected = 3;
    if (s == H1) expected = 14;
    if (s == A1) expected = 13;
    if (s == H8) expected = 11;
    if (s == A8) expected = 7;
    EXPECT_EQ(castle_mask[s], expected) << s;
  }
}

TEST(setboard, black_to_move) {
  game.hash_history[0] = 12345;
  ASSERT_EQ(game.setboard(START_BOARD, 'b', "KQkq", "-"), 1);
  EXPECT_EQ(game.half_move, 2);
  EXPECT_EQ(game.p_side, 0);
  EXPECT_EQ(game.pos.wtm, BLACK);
  EXPECT_EQ(game.hash_history[0], 0u);
  EXPECT_EQ(game.hash_history[1], game.pos.hcode);
}

TEST(setboard, reads_the_placement_only_up_to_the_end_of_rank_one) {
  ASSERT_EQ(game.setboard(START_BOARD, 'w', "KQkq", "-"), 1);
  const uint64_t key = game.pos.hcode;
  ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 'w', "KQkq", "-"), 1);
  EXPECT_EQ(game.pos.hcode, key);
}

TEST(setboard, game_stage_is_capped) {
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/PP6/4K3", 'w', "-", "-"), 1);
  EXPECT_EQ(game.pos.gstage, 12);
  EXPECT_EQ(game.reset_pos.gstage, 12);
}

struct castling_case {
  const char* board;
  const char* field;
  int castle;
  int rooks[2][2];  // [wing][colour]
};

TEST(setboard, castling_rights_name_rooks_on_the_home_rank) {
  const int N = -100;
  const castling_case cases[] = {
      // K is the outermost rook on the king side of the home rank, not one higher up.
      {"4k3/8/8/8/8/8/R7/4K2R", "K", WHITE_OO, {{N, H1}, {N, N}}},
      {"4k3/8/8/8/8/8/R7/4K2R", "KQ", WHITE_OO, {{N, H1}, {N, N}}},
      {"r3k3/8/8/8/8/8/8/4K3", "q", BLACK_OOO, {{N, N}, {A8, N}}},
      {"4k3/8/8/r7/8/8/8/4K3", "q", 0, {{N, N}, {N, N}}},     // no rook on the home rank
      {"4k3/8/8/8/8/8/4K3/7R", "K", 0, {{N, N}, {N, N}}},     // the king left its home rank
      {"4k3/8/8/8/8/8/8/4K2R", "KK", 0, {{N, N}, {N, N}}},    // a right given twice cancels
      {"4k3/8/8/8/8/8/8/RK5R", "HA", WHITE_OO | WHITE_OOO, {{N, H1}, {N, A1}}},
      {"4k3/8/8/8/8/8/8/R5KR", "H", WHITE_OO, {{N, H1}, {N, N}}},
      {"4k3/8/8/8/8/8/8/R5KR", "G", 0, {{N, N}, {N, N}}},     // no rook on g1
      {"rk2r3/8/8/8/8/8/8/RK2R3", "EAea", 15, {{E8, E1}, {A8, A1}}},
      {"1r2kr2/8/8/8/8/8/8/1R2KR2", "KQkq", 15, {{F8, F1}, {B8, B1}}},
  };
  for (const castling_case& c : cases) {
    SCOPED_TRACE(std::string(c.board) + " " + c.field);
    ASSERT_EQ(game.setboard(c.board, 'w', c.field, "-"), 1);
    EXPECT_EQ(game.pos.castle, c.castle);
    for (int w = 0; w < 2; w++) {
      for (int col = 0; col < 2; col++) EXPECT_EQ(game.pos.castle_rook[w][col], c.rooks[w][col]);
    }
  }
  // Moving the castling rook that K named clears the right.
  position p = from_fen("4k3/8/8/8/8/8/R7/4K2R w K -");
  play(p, "h1h3");
  EXPECT_EQ(p.castle, 0);
}

TEST(setboard, en_passant_square_kept_only_when_a_pawn_can_take) {
  struct ep_case {
    const char* board;
    char side;
    const char* field;
    int ep;
  };
  const ep_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 'b', "e3", 0},       // no pawn beside
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR", 'b', "e3", 20},     // d4 can take
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR", 'b', "e6", 0},      // wrong rank
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR", 'b', "d3", 0},      // no White pawn in front
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/4B3/PPPP1PPP/RNBQK1NR", 'b', "e3", 0},    // e3 is occupied
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR", 'w', "e3", 0},      // White to move
  };
  for (const ep_case& c : cases) {
    SCOPED_TRACE(std::string(c.board) + " " + c.field);
    ASSERT_EQ(game.setboard(c.board, c.side, "KQkq", c.field), 1);
    EXPECT_EQ(game.pos.ep, c.ep);
  }
}

TEST(setboard, bad_positions_are_rejected_and_the_game_kept) {
  struct bad_case {
    const char* board;
    char side;
    const char* castling;
    const char* ep;
  };
  const bad_case cases[] = {
      {"", 'w', "-", "-"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP", 'w', "-", "-"},                 // seven ranks
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "-", "-"},       // nine files
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "-", "-"},         // seven files
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "-", "-"},
      {"rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "-", "-"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQXBNR", 'w', "-", "-"},        // unknown letter
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "-", "-"},        // no Black king
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR", 'w', "-", "-"},        // two White kings
      {"rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR", 'w', "-", "-"},        // pawn on rank 8
      {"4k3/8/8/8/8/8/8/p3K3", 'w', "-", "-"},                               // pawn on rank 1
      {"4k3/8/pppppppp/p7/8/8/8/4K3", 'w', "-", "-"},                        // nine pawns
      {"NNNNNNNN/NNN5/8/8/8/8/8/k3K3", 'w', "-", "-"},                       // eleven knights
      {"4k3/8/8/8/8/8/8/4R1K1", 'w', "-", "-"},                              // Black in check
      {"4k3/8/8/8/8/8/8/4K3", 'x', "-", "-"},                                // side
      {"4k3/8/8/8/8/8/8/4K3", 'w', "KX", "-"},                               // castling letter
      {"4k3/8/8/8/8/8/8/4K3", 'w', "KQkqK", "-"},                            // castling too long
      {"4k3/8/8/8/8/8/8/4K3", 'w', "", "-"},
      {"4k3/8/8/8/8/8/8/4K3", 'w', "-", "z9"},                               // not a square
      {"4k3/8/8/8/8/8/8/4K3", 'w', "-", "e"},
      {"4k3/8/8/8/8/8/8/4K3", 'w', "-", "e33"},
      {"4k3/8/8/8/8/8/8/4K3", 'w', "-", ""},
  };
  ASSERT_EQ(game.setboard("r3k2r/8/8/8/8/8/8/R3K2R", 'b', "KQkq", "-"), 1);
  const position before = game.pos;
  int mask_before[64];
  std::memcpy(mask_before, castle_mask, sizeof mask_before);
  for (const bad_case& c : cases) {
    SCOPED_TRACE(std::string(c.board) + " " + c.side + " " + c.castling + " " + c.ep);
    testing::internal::CaptureStdout();
    EXPECT_EQ(game.setboard(c.board, c.side, c.castling, c.ep), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Error (illegal position): ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(std::memcmp(&game.pos, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(castle_mask, mask_before, sizeof mask_before), 0);
    EXPECT_EQ(game.half_move, 2);
  }
  EXPECT_EQ(game.setboard(nullptr, 'w', "-", "-"), 0);
}

TEST(setboard, accepts_ten_of_a_kind) {
  ASSERT_EQ(game.setboard("NNNNNNNN/NN6/8/8/8/8/8/k3K3", 'w', "-", "-"), 1);
  EXPECT_EQ(game.pos.plist[WHITE][KNIGHT][0], 10);
  EXPECT_TRUE(position_is_ok(game.pos));
  // With ten knights a further knight promotion would overflow the list: it is refused.
  const position p = from_fen("4k3/P7/8/8/8/8/NNNNNNNN/NNK5 w - -");
  EXPECT_EQ(try_move(p, "a7a8n"), 0);
  EXPECT_EQ(try_move(p, "a7a8q"), 1);
}

// The counters of a six-field FEN: the half-move clock becomes the fifty-move count, the move
// number the game's half-move number; without them (or with EPD operations after the four
// fields) a set-up starts at move 1 with the count at 0.
TEST(setboard, takes_the_counters_of_a_six_field_fen) {
  struct counter_case {
    const char* clock;
    const char* number;
    char side;
    int fifty;
    int half_move;
  };
  const counter_case cases[] = {
      {"99", "80", 'w', 99, 159},
      {"99", "80", 'b', 99, 160},
      {"0", "1", 'w', 0, 1},
      {"7", nullptr, 'b', 7, 2},                       // a clock without a move number
      {nullptr, nullptr, 'w', 0, 1},                   // the four-field form
      {"", "", 'b', 0, 2},
      {"bm", "Qg7#;", 'w', 0, 1},                      // EPD operations, no counters
      {"12", "bm", 'w', 12, 1},
      {"0", "0", 'b', 0, 2},                           // move 0 counts as move 1
      {"0150", "0007", 'w', 100, 13},                  // a clock past the draw counts as 100
      {"99999999999999999999", "99999999999999999999", 'b', 100, 2000},
  };
  for (const counter_case& c : cases) {
    SCOPED_TRACE(std::string(c.clock ? c.clock : "null") + " " + (c.number ? c.number : "null"));
    game.hash_history[0] = 12345;
    for (int h = 1; h < c.half_move - 1; h++) game.hash_history[h] = 12345;  // an earlier game's
    ASSERT_EQ(game.setboard("7k/8/6K1/8/8/8/8/6Q1", c.side, "-", "-", c.clock, c.number), 1);
    EXPECT_EQ(game.pos.fifty, c.fifty);
    EXPECT_EQ(game.reset_pos.fifty, c.fifty);
    EXPECT_EQ(game.half_move, c.half_move);
    EXPECT_EQ(game.reset_half_move, c.half_move);
    EXPECT_EQ(game.hash_history[c.half_move - 1], game.pos.hcode);
    if (c.half_move >= 2) {
      EXPECT_EQ(game.hash_history[c.half_move - 2], 0u);
    }
    EXPECT_EQ(game.p_side, game.pos.wtm);
    // Takeback never goes back behind the set-up, whatever its number.
    EXPECT_EQ(takeback(2), 0);
    EXPECT_EQ(game.half_move, c.half_move);
  }
}

TEST(setboard, counters_that_are_no_whole_numbers_are_refused) {
  struct bad_counter {
    const char* clock;
    const char* number;
    const char* reason;
  };
  const bad_counter cases[] = {
      {"-1", "1", "the half-move clock is not a whole number"},
      {"+3", "1", "the half-move clock is not a whole number"},
      {"9x", "1", "the half-move clock is not a whole number"},
      {"0", "1.5", "the move number is not a whole number"},
      {"0", "-4", "the move number is not a whole number"},
  };
  ASSERT_EQ(game.setboard("r3k2r/8/8/8/8/8/8/R3K2R", 'b', "KQkq", "-", "3", "20"), 1);
  const position before = game.pos;
  for (const bad_counter& c : cases) {
    SCOPED_TRACE(std::string(c.clock) + " " + c.number);
    const char* why = "";
    EXPECT_EQ(game.setboard("7k/8/6K1/8/8/8/8/6Q1", 'w', "-", "-", c.clock, c.number, &why), 0);
    EXPECT_STREQ(why, c.reason);
    EXPECT_EQ(std::memcmp(&game.pos, &before, sizeof before), 0);
    EXPECT_EQ(game.half_move, 40);
  }
}

// A placement with a ninth rank, or a ninth square in rank 1, is refused with its reason; the
// extra text used to be dropped. A blank still ends the placement, so a whole FEN record given
// as the placement is read as before.
TEST(setboard, over_long_placements_are_refused_with_their_reason) {
  struct long_case {
    const char* board;
    const char* reason;
  };
  const long_case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3/4k3/8/8/8", "the piece placement has more than eight ranks"},
      {"4k3/8/8/8/8/8/8/8/4K3", "the piece placement has more than eight ranks"},
      {"4k3/8/8/8/8/8/8/4K3/", "the piece placement has more than eight ranks"},
      {"4k3/8/8/8/8/8/8/4K3R", "a rank holds more than eight squares"},
      {"4k3/8/8/8/8/8/8/4K31", "a rank holds more than eight squares"},
      {"4k3/8/8/8/8/8/8/4K3x", "unknown character in the piece placement"},
  };
  ASSERT_EQ(game.setboard(START_BOARD, 'w', "KQkq", "-"), 1);
  const uint64_t key = game.pos.hcode;
  for (const long_case& c : cases) {
    SCOPED_TRACE(c.board);
    const char* why = "";
    EXPECT_EQ(game.setboard(c.board, 'w', "-", "-", &why), 0);
    EXPECT_STREQ(why, c.reason);
    EXPECT_EQ(game.pos.hcode, key);
  }
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/4K3\tw - - 0 1", 'w', "-", "-"), 1);
}

}  // namespace
