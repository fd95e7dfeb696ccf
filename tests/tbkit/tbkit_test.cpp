#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tb_fixture.h"
#include "tbkit/tbkit.h"

TEST(tbkit, registers_tables_only_where_the_marker_file_is) {
  tb_dir marked(true), unmarked(false);
  int kqk[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};

  EXPECT_EQ(IInitializeTb((marked.path + "/no-such-dir").c_str()), 0);
  EXPECT_EQ(IInitializeTb(unmarked.path.c_str()), 0);
  EXPECT_EQ(IInitializeTb(""), 0);
  EXPECT_EQ(IInitializeTb(nullptr), 0);
  EXPECT_EQ(IDescFindFromCounters(kqk), 0);

  EXPECT_EQ(IInitializeTb(marked.path.c_str()), 3);
  EXPECT_EQ(IInitializeTb((marked.path + "/").c_str()), 3);
  EXPECT_EQ(IDescFindFromCounters(kqk), 1);
  EXPECT_TRUE(FRegisteredFun(1, 0));
  EXPECT_TRUE(FRegisteredFun(1, 1));

  // A later initialisation on a directory without tables drops the registration.
  EXPECT_EQ(IInitializeTb(unmarked.path.c_str()), 0);
  EXPECT_EQ(IDescFindFromCounters(kqk), 0);
  EXPECT_FALSE(FRegisteredFun(1, 0));
  EXPECT_EQ(PfnIndCalcFun(1, 0), nullptr);
  EXPECT_EQ(L_TbtProbeTable(1, 0, 0), TB_NO_ANSWER);
}

TEST(tbkit, counters_find_the_table_and_its_colour_orientation) {
  tb_dir marked(true);
  ASSERT_EQ(IInitializeTb(marked.path.c_str()), 3);
  struct counters_case { const char* material; int counters[10]; int table; };
  const counters_case cases[] = {
      {"KQK", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 1},  {"KKQ", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -1},
      {"KRK", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 2},  {"KKR", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, -2},
      {"KBK", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 3},  {"KKB", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, -3},
      {"KNK", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 4},  {"KKN", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, -4},
      {"KK", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},   {"KPK", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"KKP", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0},  {"KQKR", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, 0},
      {"KRRK", {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, 0}, {"bad", {0, 0, 0, -1, 1, 0, 0, 0, 1, 0}, 0},
  };
  for (const counters_case& c : cases) {
    SCOPED_TRACE(c.material);
    EXPECT_EQ(IDescFindFromCounters(c.counters), c.table);
  }
  EXPECT_FALSE(FRegisteredFun(0, 0));
  EXPECT_FALSE(FRegisteredFun(5, 0));
  EXPECT_FALSE(FRegisteredFun(1, 2));
  EXPECT_EQ(L_TbtProbeTable(1, 0, INDEX(TB_ONE_PIECE_SIZE)), TB_NO_ANSWER);
}

// The longest mates of these endings are well known: ten moves with a queen, sixteen with a rook,
// and no mate at all with a lone minor piece.
TEST(tbkit, longest_mates_are_the_known_ones) {
  struct ending { int piece; int longest; };
  const ending endings[] = {{TB_QUEEN, 10}, {TB_ROOK, 16}, {TB_BISHOP, 0}, {TB_KNIGHT, 0}};
  std::vector<int16_t> values(2 * TB_ONE_PIECE_SIZE);
  for (const ending& e : endings) {
    SCOPED_TRACE(e.piece);
    tb_build_one_piece(e.piece, values.data());
    int longest_win = 0, longest_loss = 0;
    for (int side = 0; side < 2; side++) {
      for (int i = 0; i < TB_ONE_PIECE_SIZE; i++) {
        int v = values[side * TB_ONE_PIECE_SIZE + i];
        if (v == TB_NO_ANSWER || v == 0) continue;
        // The strong side only ever wins, the bare king only ever loses.
        ASSERT_EQ(v > 0, side == 0) << i;
        if (v > 0) longest_win = std::max(longest_win, 32767 - v);
        if (v < 0) longest_loss = std::max(longest_loss, 32766 + v);
      }
    }
    EXPECT_EQ(longest_win, e.longest);
    EXPECT_EQ(longest_loss, e.longest);
  }
}

TEST(tbkit, index_ignores_the_order_of_equal_pieces_and_mirrors_when_inverted) {
  tb_dir marked(true);
  ASSERT_EQ(IInitializeTb(marked.path.c_str()), 3);
  PfnCalcIndex index = PfnIndCalcFun(2, 0);
  ASSERT_NE(index, nullptr);

  // King e1, rooks a1 and h1, in either order, against the king on e8.
  int rooks_ah[8] = {TB_KING, TB_ROOK, TB_ROOK, 0, 4, 0, 7, 0};
  int rooks_ha[8] = {TB_KING, TB_ROOK, TB_ROOK, 0, 4, 7, 0, 0};
  int bare[8] = {TB_KING, 0, 0, 0, 60, 0, 0, 0};
  EXPECT_EQ(index(rooks_ah, bare, 64, 0), index(rooks_ha, bare, 64, 0));

  // Knight, bishop and rook listed in any order give one index.
  int nbr[8] = {TB_KING, TB_KNIGHT, TB_BISHOP, TB_ROOK, 4, 9, 18, 27};
  int rbn[8] = {TB_KING, TB_ROOK, TB_BISHOP, TB_KNIGHT, 4, 27, 18, 9};
  EXPECT_EQ(index(nbr, bare, 64, 0), index(rbn, bare, 64, 0));

  // Inverting looks the position up with the board mirrored top to bottom.
  int rook_c3[8] = {TB_KING, TB_ROOK, 0, 0, 4, 18, 0, 0};
  int rook_c6[8] = {TB_KING, TB_ROOK, 0, 0, 60, 42, 0, 0};
  int king_e8[8] = {TB_KING, 0, 0, 0, 60, 0, 0, 0};
  int king_e1[8] = {TB_KING, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(index(rook_c6, king_e1, 64, 1), index(rook_c3, king_e8, 64, 0));
  EXPECT_EQ(index(rook_c3, king_e8, 64, 0), INDEX((4 * 64 + 60) * 64 + 18));
}
