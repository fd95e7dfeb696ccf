// The static evaluation: single terms isolated by their weights on small positions, whole scores
// worked out by hand, the draw rule, and the two caches.
#include <initializer_list>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "control/game_rec.h"
#include "eval_fixture.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/tree.h"

// Allocations made by the test program so far (counted by its operator new).
extern long allocations;

namespace {

const term_case TERM_CASES[] = {
    {"isolated White pawn", "4k3/8/8/8/8/8/P7/4K3 w", "PAWN_ISLAND", 13, -13},
    {"isolated Black pawn", "4k3/p7/8/8/8/8/8/4K3 w", "PAWN_ISLAND", 13, 13},
    {"pawns with a neighbour are not isolated", "4k3/8/8/8/8/8/PPP5/4K3 w", "PAWN_ISLAND", 13,
     0},
    {"two isolated pawns", "4k3/8/8/8/8/8/P1P5/4K3 w", "PAWN_ISLAND", 13, -26},
    {"one doubled pair", "4k3/8/8/8/8/P7/P7/4K3 w", "DOUBLED_PAWN", 3, -3},
    {"three on a file make three pairs", "4k3/8/8/8/P7/P7/P7/4K3 w", "DOUBLED_PAWN", 3, -9},
    {"Black doubled", "4k3/1p6/1p6/8/8/8/8/4K3 b", "DOUBLED_PAWN", 3, 3},
    {"unsupported pawns are weak", "4k3/8/8/8/8/8/P1P5/4K3 w", "WEAK_PAWN", 10, -20},
    {"supported from behind or beside is not weak", "4k3/8/8/8/8/2P5/PP6/4K3 w", "WEAK_PAWN",
     10, 0},
    {"a neighbour ahead gives no support", "4k3/8/8/8/8/1P6/P1P5/4K3 w", "WEAK_PAWN", 10, -20},
    {"backward: enemy pawn on the square a file over and two ahead",
     "4k3/8/5p2/4p3/8/3P4/8/4K3 w", "BACKWARD_PAWN", 4, -4},
    {"backward: enemy pawn straight ahead", "4k3/8/8/2pp4/3P4/8/8/4K3 w", "BACKWARD_PAWN", 4,
     -4},
    {"duo", "4k3/8/8/8/8/8/3PP3/4K3 w", "PAWN_DUO", 9, 9},
    {"passed pawn on rank 5", "8/8/8/4P3/8/8/k7/4K3 w", "PASSED_PAWN", 11, 99},
    {"Black passed pawn on rank 4 (its fifth)", "4k3/8/8/8/4p3/8/8/K7 w", "PASSED_PAWN", 11,
     -99},
    {"a pawn ahead on the next file stops the passer", "4k3/8/5p2/4P3/8/8/8/4K3 w",
     "PASSED_PAWN", 11, 0},
    // Stage 9: d5 passed (9 * 33 / 4) and protected by e4 (3 * 33 / 4), e4 passed (9 * 22 / 4);
    // h7 is passed but on its own second rank, worth nothing.
    {"stage 9: passed, protected and passed again", "6k1/pp5p/8/3P4/4P3/8/PPP5/6K1 w",
     "PASSED_PAWN", 11, 74 + 24 + 49},
    {"stage 9: a pawn on the next file above stops d5", "6k1/ppp5/8/3P4/4P3/8/PPP5/6K1 w",
     "PASSED_PAWN", 11, 49},
    {"connected passed pawns on the sixth", "4k3/8/3PP3/8/8/8/8/4K3 w", "CON_PASSED_PAWNS",
     185, 277},
    {"outside passed pawn", "4k3/8/8/P7/8/8/8/4K3 b", "OUTSIDE_PASSED_PAWN", 4, 36},
    {"passed pawn near the king is not outside", "4k3/8/8/2P5/8/8/8/4K3 w",
     "OUTSIDE_PASSED_PAWN", 4, 0},
    {"free passed pawn outside the square", "4k3/8/8/P7/8/8/8/4K3 w", "FREE_PASSED_PAWN", 28,
     252},
    {"the lone king on the move reaches the square", "4k3/8/8/P7/8/8/8/4K3 b",
     "FREE_PASSED_PAWN", 28, 0},
    {"a blocked pawn is not free", "4k3/4P3/8/8/8/8/8/4K3 b", "FREE_PASSED_PAWN", 28, 0},
    {"the king inside the square catches the pawn", "8/8/8/8/1P3k2/8/8/4K3 w",
     "FREE_PASSED_PAWN", 28, 0},
    {"the king one step outside the square does not", "8/8/8/8/1P4k1/8/8/4K3 w",
     "FREE_PASSED_PAWN", 28, 168},
    {"one step outside, but the king moves first", "8/8/8/8/1P4k1/8/8/4K3 b",
     "FREE_PASSED_PAWN", 28, 0},
    {"Black free passed pawn", "4k3/8/8/8/8/p7/8/7K w", "FREE_PASSED_PAWN", 28, -28 * 4 * 3},
    {"not free when the defender has a piece", "4k3/7n/8/P7/8/8/8/4K3 w", "FREE_PASSED_PAWN",
     28, 0},
    {"rook on an open file", "4k3/8/8/8/8/8/8/R3K3 w", "ROOK_OPEN_FILE", 45, 45},
    {"rook behind an unsupported enemy pawn", "4k3/p7/8/8/8/8/8/R3K3 w", "ROOK_HALF_OPEN_FILE",
     28, 28},
    {"a supported enemy pawn shuts the file", "4k3/pp6/8/8/8/8/8/R3K3 w",
     "ROOK_HALF_OPEN_FILE", 28, 0},
    {"own pawn on the file", "4k3/8/8/8/8/8/P7/R3K3 w", "ROOK_OPEN_FILE", 45, 0},
    {"two rooks on an open file", "4k3/8/8/8/8/8/R7/R3K3 w", "ROOK_CONN_OPEN", 9, 9},
    {"two rooks on a half-open file", "4k3/p7/8/8/8/8/R7/R3K3 w", "ROOK_CONN_HALF_OPEN", 9, 9},
    {"rooks on different files", "4k3/8/8/8/8/8/1R6/R3K3 w", "ROOK_CONN_OPEN", 9, 0},
    {"Black rook on an open file", "r3k3/8/8/8/8/8/8/4K3 w", "ROOK_OPEN_FILE", 45, -45},
    {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w", "BISHOP_PAIR", 35, 35},
    {"three bishops give the pair once", "4k3/8/8/8/8/8/8/1BB1KB2 w", "BISHOP_PAIR", 35, 35},
    {"Black bishop pair", "2b1kb2/8/8/8/8/8/8/4K3 w", "BISHOP_PAIR", 35, -35},
    {"stage 0, both uncastled: castling terms cancel",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "CASTLED", 9, 0},
    {"stage 0, White castled short", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w kq -", "CASTLED",
     9, 9},
    {"stage 0, a rook beside the king on g1 is no castling",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w kq -", "CASTLED", 9, 0},
    {"stage 0, Black castled long", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQ -", "CASTLED",
     9, -9},
    {"stage 0, White may no longer castle", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w kq -",
     "NO_POSSIBLE_CASTLE", 6, -6},
    {"stage 0, White rook boxed in by its king",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w kq -", "BOXED_IN_ROOK", 45, -45},
    {"stage 0, boxed in on the queen side", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1RK4R w kq -",
     "BOXED_IN_ROOK", 45, -45},
    {"stage 0, no box while castling is possible",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w Kkq -", "BOXED_IN_ROOK", 45, 0},
    {"stage 0, Black rook boxed in", "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQ -",
     "BOXED_IN_ROOK", 45, 45},
    {"stage 12: no castling term", "r3k2r/8/8/8/8/8/8/R3K2R w - -", "CASTLED", 9, 0},
    {"side to move at stage 12", "4k3/8/8/8/8/8/8/R3K3 w", "SIDE_ON_MOVE", 11, 1},
    {"side to move, Black to move", "4k3/8/8/8/8/8/8/R3K3 b", "SIDE_ON_MOVE", 11, -1},
    // 13 * 11 / 11 = 13, less 1: without it the symmetric position scores 0, which becomes 1.
    {"side to move at stage 0", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -",
     "SIDE_ON_MOVE", 11, 12},
    {"knight outpost on d5, supported by c4, with a pawn in front",
     "4k3/pp3ppp/3p4/3N4/2P5/8/8/4K3 w", "MINOR_OUTPOST", 11, 22},
    {"knight outpost without a pawn in front", "4k3/pp3ppp/8/3N4/2P5/3p4/8/4K3 w",
     "MINOR_OUTPOST", 11, 11},
    {"no outpost against four pawns", "4k3/pp6/3p4/3N3p/2P5/8/8/4K3 w", "MINOR_OUTPOST", 11,
     0},
    {"an enemy pawn that can still attack the square", "4k3/pp2p1pp/3p4/3N4/2P5/8/8/4K3 w",
     "MINOR_OUTPOST", 11, 0},
    {"Black knight outpost on e4", "4k3/8/8/5p2/4n3/4P3/PPP1P1PP/4K3 w", "MINOR_OUTPOST", 11,
     -22},
};

struct row_case {
  int stage, type, rank;  // rank index from White's side: 7 is the eighth rank
  int v[4];               // files a..d
};

// The rows of the piece-square tables that are fixed values.
const row_case FIXED_ROWS[] = {
    {0, KING, 7, {9, 19, -3, -7}},       {0, KING, 6, {-4, -2, -25, -24}},
    {3, KING, 7, {-26, -15, -15, -4}},   {3, KING, 3, {0, 10, 16, 15}},
    {3, KING, 4, {1, 7, 11, 10}},        {0, PAWN, 6, {0, 0, -1, -8}},
    {0, PAWN, 4, {-4, -3, -3, 22}},      {0, PAWN, 3, {4, 8, 5, 16}},
    {3, PAWN, 1, {94, 92, 97, 96}},      {3, PAWN, 2, {46, 50, 52, 49}},
    {3, PAWN, 3, {20, 21, 24, 14}},      {0, KNIGHT, 3, {-2, 8, 9, 14}},
    {0, KNIGHT, 4, {0, 6, 6, 15}},
};

TEST(piece_square, fixed_rows_symmetry_range_and_stages) {
  for (const row_case& c : FIXED_ROWS) {
    for (int f = 0; f < 4; f++) EXPECT_EQ(piece_sq[c.stage][c.type][8 * c.rank + f], c.v[f]);
  }
  for (int s = 0; s < 4; s++) {
    for (int t = 0; t < 7; t++) {
      for (int i = 0; i < 64; i++) {
        SCOPED_TRACE(testing::Message() << s << " " << t << " " << i);
        EXPECT_EQ(piece_sq[s][t][i], piece_sq[s][t][i ^ 7]);
        EXPECT_GE(piece_sq[s][t][i], -28);
        EXPECT_LE(piece_sq[s][t][i], 97);
        if (t == EMPTY) {
          EXPECT_EQ(piece_sq[s][t][i], 0);
        }
      }
    }
  }
  for (int corner : {A1, H1, A8, H8}) EXPECT_EQ(piece_sq[0][KNIGHT][corner], -7);
  for (int i = 0; i < 48; i++) EXPECT_EQ(piece_sq[0][KING][i], -25);
  // Interpolation: stage 5 weighs table 1 by 3 and table 2 by 1; stage 12 is table 3.
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(stage_psq[5][PAWN][i], (3 * piece_sq[1][PAWN][i] + piece_sq[2][PAWN][i]) / 4);
    EXPECT_EQ(stage_psq[8][KING][i], piece_sq[2][KING][i]);
    EXPECT_EQ(stage_psq[12][QUEEN][i], piece_sq[3][QUEEN][i]);
  }
  EXPECT_EQ(whitef[E1], E8);
  EXPECT_EQ(outpost_trans[whitef[white_outpost[5]]], bitmask[5]);
  EXPECT_EQ(outpost_trans[black_outpost[11]], bitmask[11]);
}

// Each weight is put back after its case, so later tests score with the program's own weights.
TEST_F(eval_fixture, terms_isolated_by_their_weights) {
  for (const term_case& c : TERM_CASES) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    const position p = setup(c.fen);
    float saved = 0;
    ASSERT_TRUE(get_score_value(c.label, &saved));
    ASSERT_TRUE(set_score_value(c.label, 0));
    const int without = fresh(p);
    ASSERT_TRUE(set_score_value(c.label, static_cast<float>(c.weight)));
    const int with = fresh(p);
    ASSERT_TRUE(set_score_value(c.label, saved));
    EXPECT_EQ(with - without, c.delta);
  }
}

TEST(score_labels, read_back_what_was_set) {
  float x = 0;
  ASSERT_TRUE(get_score_value("PAWN_ISLAND", &x));
  const float saved = x;
  ASSERT_TRUE(set_score_value("PAWN_ISLAND", 17.9f));
  ASSERT_TRUE(get_score_value("PAWN_ISLAND", &x));
  EXPECT_EQ(x, 17.0f);  // integer weights are truncated
  ASSERT_TRUE(set_score_value("PAWN_ISLAND", saved));
  float var1 = 0;
  ASSERT_TRUE(get_score_value("VAR1", &var1));
  ASSERT_TRUE(set_score_value("VAR1", 0.25f));
  ASSERT_TRUE(get_score_value("VAR1", &x));
  EXPECT_EQ(x, 0.25f);
  ASSERT_TRUE(set_score_value("VAR1", var1));
  EXPECT_FALSE(get_score_value("NO_SUCH_LABEL", &x));
}

TEST_F(eval_fixture, stages_of_the_term_positions) {
  EXPECT_EQ(setup("6k1/pp5p/8/3P4/4P3/8/PPP5/6K1 w").gstage, 9);
  EXPECT_EQ(setup("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -").gstage, 0);
  EXPECT_EQ(setup("4k3/8/3PP3/8/8/8/8/4K3 w").gstage, 12);
}

// Stage 0, every pawn on its second rank, both kings on g behind a full shelter, and a Black
// queen on d4. Pawns and kings cancel, and the pawns guard only the third and sixth ranks.
// The queen sees e5, c5, e3, f2 (an enemy pawn next to the White king), c3 and b2 diagonally
// (6 squares: value -1) and d5, e4..h4, c4..a4 and d3 straight (9: value 8); (8 - 1) * 18 / 16
// = 7. Black's attack: the queen within 3 of g1 counts 2, plus f2 in the king zone, so 3 on
// the scale is 4 and the shelter is whole: (int)(3.266 * -4) = -13. Queen on d4 at stage 0: 4.
// White: -1498 material + 13 to move - (4 + 7) - 13 = -1509.
TEST_F(eval_fixture, king_safety_worked_by_hand) {
  position p = setup("6k1/pppppppp/8/8/3q4/8/PPPPPPPP/6K1 w - -");
  ASSERT_EQ(p.gstage, 0);
  EXPECT_EQ(piece_sq[0][QUEEN][27], 4);
  EXPECT_EQ(fresh(p), -1509);
  EXPECT_EQ(p.score_pos(&game), -1509);
  EXPECT_EQ(p.king_attack[BLACK], 2);
  EXPECT_EQ(p.king_attack[WHITE], 0);
}

// The same with White's g-pawn on g3: one shelter defect (factor sqrt(9.786)), so the king
// safety is (int)(3.266 * -4 * 3.128) = -40 in place of -13; the pawns f2-g2 and g2-h2 are no
// longer duos (-2 * 9), and g3 is worth 1 less than g2 at stage 0. -1509 - 27 - 18 - 1 = -1555.
TEST_F(eval_fixture, king_shelter_worked_by_hand) {
  position p = setup("6k1/pppppppp/8/8/3q4/6P1/PPPPPP1P/6K1 w - -");
  ASSERT_EQ(p.gstage, 0);
  EXPECT_EQ(stage_psq[0][PAWN][whitef[G1 + 16]] - stage_psq[0][PAWN][whitef[G1 + 8]], -1);
  EXPECT_EQ(fresh(p), -1555);
  EXPECT_EQ(p.king_attack[BLACK], 0);  // fresh() scored a copy
}

TEST_F(eval_fixture, own_pieces_near_the_king_lower_the_attack) {
  // A White knight on f3 guards its king; Black still has the queen.
  position p = setup("6k1/pppppppp/8/8/3q4/5N2/PPPPPPPP/6K1 w - -");
  open_hash();
  p.score_pos(&game);
  EXPECT_EQ(p.king_attack[BLACK], 2 - 1);
  // Without a queen the attacker adds nothing.
  position q = setup("6k1/pppppppp/8/8/3r4/5N2/PPPPPPPP/6K1 w - -");
  q.score_pos(&game);
  EXPECT_EQ(q.king_attack[BLACK], -1);
}

TEST_F(eval_fixture, stage_12_has_no_king_terms) {
  position p = setup("4k3/8/8/3q4/8/8/8/4K2Q w");
  ASSERT_EQ(p.gstage, 12);
  open_hash();
  p.score_pos(&game);
  EXPECT_EQ(p.king_attack[BLACK], 0);
  EXPECT_EQ(p.king_attack[WHITE], 0);
}

struct draw_case {
  const char* fen;
  int white_view;  // 1 for a draw by the rule; 0 means "not drawn" (checked as > 1 or < -1)
};

const draw_case DRAW_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w", 1},     {"4k3/8/8/8/8/8/8/4K3 b", 1},
    {"4k3/8/8/8/8/8/8/3NK3 w", 1},    {"4k3/8/8/8/8/8/8/3BK3 b", 1},
    {"4k3/8/8/8/8/8/8/2NNK3 w", 1},   {"3nk3/8/8/8/8/8/8/4K3 w", 1},
    {"2bbk3/8/8/8/8/8/8/4K3 w", 0},   {"4k3/8/8/8/8/8/8/2BNK3 w", 0},
    {"4k3/8/8/8/8/8/8/3RK3 w", 0},    {"4k3/8/8/8/8/8/P7/4K3 w", 0},
};

TEST_F(eval_fixture, bare_minor_pieces_cannot_win_and_the_score_is_never_0) {
  for (const draw_case& c : DRAW_CASES) {
    SCOPED_TRACE(c.fen);
    position p = setup(c.fen);
    const int w = fresh(p);
    if (c.white_view) {
      EXPECT_EQ(w, c.white_view);
      open_hash();
      EXPECT_EQ(p.score_pos(&game), p.wtm ? 1 : -1);
    } else {
      EXPECT_TRUE(w > 1 || w < -1) << w;
    }
  }
}

struct mobility_case {
  const char* fen;
  int square;
  int kind;          // KNIGHT, BISHOP or ROOK (the function called)
  int value;
  int zone;          // what the king-zone counter reaches from 0
};

const mobility_case MOBILITY_CASES[] = {
    {"7k/8/8/8/8/8/8/N6K w", A1, KNIGHT, -17, 0},
    // Own pieces other than pawns are seen through: the king on e1 does not stop the rank.
    {"7k/8/8/8/8/8/8/R3K3 w", A1, ROOK, 20, 0},
    {"7k/8/8/8/R7/8/8/4K3 w", 24, ROOK, 15, 0},
    // The rook looks down one square only: a Black rook on a8 sees a7 and b8..h8 (8: 5).
    {"r3k3/8/8/8/8/8/8/7K w", A8, ROOK, 5, 0},
    // Into an enemy queen: b2, c3, then 1 + 5 and stop (8: 5).
    {"4k3/8/8/8/3q4/8/8/B3K3 w", A1, BISHOP, 5, 0},
    // Through an own knight on b2 to h8 (7: 2).
    {"4k3/8/8/8/8/8/1N6/B3K3 w", A1, BISHOP, 2, 0},
    // An own pawn stops the ray with nothing counted; an enemy pawn counts 1 and stops.
    {"4k3/8/8/8/8/8/P7/R3K3 w", A1, ROOK, 2, 0},
    {"4k3/8/8/8/8/8/p7/R3K3 w", A1, ROOK, 5, 0},
    // d4 is guarded by the pawn on c3: not counted, but the ray goes on to d8 (13: 18); d7 and
    // d8 lie next to the king.
    {"4k3/8/8/8/8/2P5/8/3RK3 w", D1, ROOK, 18, 2},
    // Knight squares next to the enemy king count for the zone; the king is worth 1 + 6.
    {"8/8/8/8/8/1k6/8/N6K b", A1, KNIGHT, 5, 2},
    // Enemy pawns count 1 for a knight, never their type.
    {"4k3/8/8/8/8/1p6/2p5/N3K3 w", A1, KNIGHT, -17, 0},
    // A centre rook: four up, seven along the rank, one down (12: 15).
    {"4k3/8/8/8/3R4/8/8/7K w", 27, ROOK, 15, 2},
    // Counts above 15 go on linearly: 3 + 5 up, 3 + 5 right, 3 left, 1 down = 20 gives 27.
    {"1k1r4/8/8/8/3R3r/8/8/3K4 w", 27, ROOK, 27, 0},
    // A guarded enemy piece counts nothing, not even its type: from h2 the bishop counts g3,
    // f4 and g1, while e5 is covered by d4 (3: -12).
    {"4k3/8/8/4n3/3P4/8/7B/4K3 w", 15, BISHOP, -12, 0},
};

TEST_F(eval_fixture, mobility_counts) {
  for (const mobility_case& c : MOBILITY_CASES) {
    SCOPED_TRACE(c.fen);
    position p = setup(c.fen);
    const int c_of = piece_colour(p.sq[c.square]);
    const int enemy_king = p.plist[c_of ^ 1][KING][1];
    int zone = 0;
    int v = 0;
    if (c.kind == KNIGHT) v = p.knight_mobility(c.square, enemy_king, &zone);
    if (c.kind == BISHOP) v = p.bishop_mobility(c.square, enemy_king, &zone);
    if (c.kind == ROOK) v = p.rook_mobility(c.square, enemy_king, &zone);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(zone, c.zone);
  }
}

TEST_F(eval_fixture, king_zone_counts_guarded_and_occupied_squares_but_not_an_own_pawn) {
  // White rook e1 looks up the e-file to the Black king on e8: e7 is next to it, e2 is an own
  // pawn that ends the ray first on the second position.
  position p = setup("4k3/8/8/8/8/8/8/K3R3 b");
  int zone = 0;
  p.rook_mobility(E1, E8, &zone);
  EXPECT_EQ(zone, 2);  // e7 and the king's own square; the rank squares lie far away
  position q = setup("4k3/8/8/8/8/8/4P3/K3R3 w");
  zone = 0;
  q.rook_mobility(E1, E8, &zone);
  EXPECT_EQ(zone, 0);
}

// Positions of every kind for the cache tests.
const char* const CACHE_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - -",
    "8/8/4k3/8/2p5/8/B2K4/8 w - -",
};

TEST_F(eval_fixture, cached_and_uncached_scores_agree) {
  for (const char* fen : CACHE_FENS) {
    SCOPED_TRACE(fen);
    position p = setup(fen);
    open_hash();
    position a = p;
    const uint64_t score_hits = game.ts.score_hash_hits;
    const uint64_t pawn_hits = game.ts.pawn_hash_hits;
    const int first = a.score_pos(&game);
    EXPECT_NE(first, 0);

    // Pawn table only: empty the score entry.
    score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
    position b = p;
    EXPECT_EQ(b.score_pos(&game), first);
    EXPECT_EQ(game.ts.pawn_hash_hits, pawn_hits + 1);
    EXPECT_EQ(game.ts.score_hash_hits, score_hits);

    // Score table.
    position c = p;
    c.king_attack[0] = c.king_attack[1] = 99;
    EXPECT_EQ(c.score_pos(&game), first);
    EXPECT_EQ(game.ts.score_hash_hits, score_hits + 1);
    EXPECT_EQ(c.king_attack[0], a.king_attack[0]);
    EXPECT_EQ(c.king_attack[1], a.king_attack[1]);

    // No tables at all.
    close_hash();
    position d = p;
    EXPECT_EQ(d.score_pos(&game), first);
    open_hash();
  }
}

// The mobility count worked square by square with file and rank arithmetic, the way the rule
// reads: the reference the table-driven functions must agree with. kind is KNIGHT, BISHOP or ROOK.
int reference_mobility(const position& p, int square, int kind, int enemy_king, int* zone) {
  const int c = piece_colour(p.sq[square]);
  auto guarded = [&](int f, int r) {
    const int behind = c == WHITE ? r - 1 : r + 1;
    if (r == 0 || r == 7 || behind < 1 || behind > 6) return false;
    const int pawn = c == WHITE ? PAWN + 8 : PAWN;
    return (f > 0 && p.sq[f - 1 + 8 * behind] == pawn) ||
           (f < 7 && p.sq[f + 1 + 8 * behind] == pawn);
  };
  int n = 0;
  // Counts square (f, r); returns false when a slider's ray ends there.
  auto visit = [&](int f, int r, bool slider) {
    const int k = f + 8 * r;
    const int code = p.sq[k];
    const bool own = code != EMPTY && piece_colour(code) == c;
    const bool enemy = code != EMPTY && !own;
    if (slider && own && piece_type(code) == PAWN) return false;
    if (taxi_cab[k][enemy_king] <= 1) (*zone)++;
    if (!guarded(f, r)) n += 1 + (enemy && piece_type(code) != PAWN ? piece_type(code) : 0);
    return !enemy;
  };
  const int f0 = file_of(square), r0 = rank_of(square);
  auto walk = [&](int df, int dr, int limit) {
    int f = f0 + df, r = r0 + dr;
    for (int i = 0; i < limit && f >= 0 && f < 8 && r >= 0 && r < 8; i++, f += df, r += dr) {
      if (!visit(f, r, true)) return;
    }
  };
  if (kind == KNIGHT) {
    static const int jumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : jumps) {
      const int f = f0 + j[0], r = r0 + j[1];
      if (f >= 0 && f < 8 && r >= 0 && r < 8) visit(f, r, false);
    }
  } else if (kind == BISHOP) {
    for (int df : {-1, 1}) {
      for (int dr : {-1, 1}) walk(df, dr, 7);
    }
  } else {
    walk(0, 1, 7);
    walk(1, 0, 7);
    walk(-1, 0, 7);
    walk(0, -1, 1);
  }
  return n <= 15 ? mobility_transform[n] : n + 7;
}

// Every knight, bishop, rook and queen of both sides in every position two plies from the cache
// positions, with the enemy king on its own square and on every fifth square (every square at the
// roots): value and king-zone count of both forms of each mobility function agree with the
// reference, and the square sets made for both sides at once equal those made for each.
TEST_F(eval_fixture, mobility_agrees_with_the_square_by_square_count) {
  static tree_search ts;
  auto check = [](const position& p, int king_step) {
    mobility_sets both[2];
    p.mobility_sets_both(both);
    for (int c = BLACK; c <= WHITE; c++) {
      const int real_king = p.plist[c ^ 1][KING][1];
      const mobility_sets one = p.mobility_sets_for(c, real_king);
      ASSERT_EQ(both[c].guard, one.guard);
      ASSERT_EQ(both[c].near_king, one.near_king);
      ASSERT_EQ(both[c].stops, one.stops);
      ASSERT_EQ(both[c].enemy, one.enemy);
      for (int s = 0; s < 64; s++) {
        const int code = p.sq[s];
        const int t = piece_type(code);
        if (code == EMPTY || piece_colour(code) != c || t < KNIGHT || t > QUEEN) continue;
        for (int king = 0; king < 64; king++) {
          if (king % king_step != 0 && king != real_king) continue;
          for (int kind : {KNIGHT, BISHOP, ROOK}) {
            if (t != kind && !(t == QUEEN && kind != KNIGHT)) continue;
            SCOPED_TRACE(testing::Message()
                         << "square " << s << " kind " << kind << " king " << king);
            int want_zone = 0;
            const int want = reference_mobility(p, s, kind, king, &want_zone);
            position q = p;
            int zone = 0, fast_zone = 0;
            int v = 0, fast = 0;
            const mobility_sets m = p.mobility_sets_for(c, king);
            if (kind == KNIGHT) {
              v = q.knight_mobility(s, king, &zone);
              fast = p.knight_mobility(s, m, &fast_zone);
            } else if (kind == BISHOP) {
              v = q.bishop_mobility(s, king, &zone);
              fast = p.bishop_mobility(s, m, &fast_zone);
            } else {
              v = q.rook_mobility(s, king, &zone);
              fast = p.rook_mobility(s, m, &fast_zone);
            }
            ASSERT_EQ(v, want);
            ASSERT_EQ(zone, want_zone);
            ASSERT_EQ(fast, want);
            ASSERT_EQ(fast_zone, want_zone);
          }
        }
      }
    }
  };
  int positions = 0;
  for (const char* fen : CACHE_FENS) {
    SCOPED_TRACE(fen);
    const position root = setup(fen);
    check(root, 1);
    move_list first;
    position r = root;
    r.allmoves(&first, &ts);
    for (int i = 0; i < first.count; i++) {
      position a = root;
      if (!a.exec_move(first.mv[i].m, 0)) continue;
      check(a, 5);
      move_list second;
      a.allmoves(&second, &ts);
      for (int j = 0; j < second.count; j++) {
        position b = a;
        if (!b.exec_move(second.mv[j].m, 0)) continue;
        check(b, 5);
        positions++;
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(positions, 5000);
}

TEST_F(eval_fixture, evaluation_allocates_nothing) {
  position ps[sizeof(CACHE_FENS) / sizeof(CACHE_FENS[0])];
  int n = 0;
  for (const char* fen : CACHE_FENS) ps[n++] = setup(fen);
  open_hash();
  const long before = allocations;
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < n; i++) {
      position p = ps[i];
      p.score_pos(&game);
    }
  }
  EXPECT_EQ(allocations, before);
}

TEST_F(eval_fixture, colour_mirror_without_rooks_and_queens) {
  // The rook looks down only one square, so only positions without rooks and queens mirror.
  const char* const fens[] = {
      "4k3/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/4K3 w - -",
      "2b1k1n1/p4ppp/1p6/2P1p3/8/5N2/PP3PPP/2B1K3 w - -",
      "6k1/5ppp/8/3N4/8/8/1b3PPP/6K1 b - -",
      "8/8/4k3/8/2p5/8/B2KP3/8 w - -",
      "8/3k4/8/1P6/8/8/8/4K3 b - -",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const position p = setup(fen);
    ASSERT_EQ(p.plist[WHITE][ROOK][0] + p.plist[BLACK][ROOK][0] + p.plist[WHITE][QUEEN][0] +
                  p.plist[BLACK][QUEEN][0],
              0);
    const int a = fresh(p);
    const position q = setup(mirrored(fen));
    EXPECT_EQ(fresh(q), -a) << mirrored(fen);
  }
}

TEST_F(eval_fixture, a_changed_weight_takes_effect_on_the_next_uncached_call) {
  position p = setup("4k3/8/8/8/8/8/P7/R3K3 w");
  open_hash();
  const int before = white_view(p);
  set_score_value("PAWN_ISLAND", 113);
  EXPECT_EQ(white_view(p), before);          // the score table still holds the old result
  score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
  EXPECT_EQ(white_view(p), before);          // and the pawn table the old pawn score
  EXPECT_EQ(fresh(p), before - 100);         // rebuilt: the new weight counts
  set_score_value("ROOK_OPEN_FILE", 0);
  score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
  EXPECT_EQ(white_view(p), before - 100);    // the rook is on its own pawn's file: no change
  set_score_value("ROOK_OPEN_FILE", 45);
  set_score_value("ROOK_MOBILITY", 31);
  score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
  // Piece terms are not cached with the pawns: the rook sees b1..h1 (7: value 2), worth
  // 2 * 15 / 16 = 1 before and 2 * 31 / 16 = 3 now.
  EXPECT_EQ(white_view(p), before - 100 + 2);
  set_score_value("ROOK_MOBILITY", 15);
  set_score_value("PAWN_ISLAND", 13);
}

TEST_F(eval_fixture, extreme_weights_keep_cached_and_uncached_scores_equal) {
  // A pawn structure worth more than 16 bits, and a total beyond the score table's 16 bits.
  position p = setup("4k3/8/PPPPPPPP/8/8/8/8/4K3 w");
  set_score_value("PASSED_PAWN", 100000);
  const int a = fresh(p);
  EXPECT_GT(a, 30000);
  score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
  EXPECT_EQ(white_view(p), a);  // from the pawn table
  EXPECT_EQ(white_view(p), a);
  set_score_value("PASSED_PAWN", 11);

  position q = setup("4k3/8/8/8/8/8/8/QQQQK3 w");
  set_score_value("QUEEN_VALUE", 30000);
  q.gen_code();
  const int b = fresh(q);
  EXPECT_GT(b, 100000);
  EXPECT_EQ(white_view(q), b);
  set_score_value("QUEEN_VALUE", 1498);
}

TEST_F(eval_fixture, skill_blurs_the_same_way_every_time_and_clamps) {
  position p = setup("4k3/8/8/8/8/8/8/QQQ1K3 w");
  const int full = fresh(p);
  EXPECT_GT(full, 4000);
  game.skill = 50;
  const int blurred = fresh(p);
  EXPECT_EQ(fresh(p), blurred);
  EXPECT_LE(blurred, 9999);
  EXPECT_NE(blurred, full);
  // Each of three pawn-key bits adds or subtracts (100 - skill) % of the score.
  const int b = static_cast<int>((100.0 - 50) * 0.01 * full);
  int expect = full * 50 / 100;
  for (int bit = 0; bit < 3; bit++) expect += (p.pcode >> bit) & 1 ? -b : b;
  EXPECT_EQ(blurred, expect > 9999 ? 9999 : expect < -9999 ? -9999 : expect);
  game.skill = 1;
  position q = setup("4k3/8/8/8/8/8/8/QQQQK3 w");
  set_score_value("QUEEN_VALUE", 20000);
  q.gen_code();
  const int clamped = fresh(q);
  EXPECT_LE(clamped, 9999);
  EXPECT_GE(clamped, -9999);
  set_score_value("QUEEN_VALUE", 1498);
  game.skill = 100;
}

}  // namespace
