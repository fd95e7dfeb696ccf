/*
 * Tests how link() chains the plies of a tree_search, which fields clear_for_search() resets, and
 * how move packs into an integer code.
 */
#include <gtest/gtest.h>

#include <memory>

#include "search/tree.h"

TEST(tree_search, plies_are_linked_to_one_tree_and_game) {
  auto ts = std::make_unique<tree_search>();
  game_rec* g = reinterpret_cast<game_rec*>(ts.get());  // any distinct address will do
  ts->link(g);
  EXPECT_EQ(ts->node[0].prev, nullptr);
  EXPECT_EQ(ts->node[MAX_PLY].next, nullptr);
  // The bound is inclusive because node has an entry for ply 0 as well as for ply MAX_PLY.
  for (int i = 0; i <= MAX_PLY; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ts->node[i].ply, i);
    EXPECT_EQ(ts->node[i].ts, ts.get());
    EXPECT_EQ(ts->node[i].gr, g);
    if (i > 0) {
      EXPECT_EQ(ts->node[i].prev, &ts->node[i - 1]);
    }
    if (i < MAX_PLY) {
      EXPECT_EQ(ts->node[i].next, &ts->node[i + 1]);
    }
  }
}

TEST(tree_search, new_search_clears_counters_and_tables_but_keeps_carried_state) {
  auto ts = std::make_unique<tree_search>();
  // The constructor alone must give these values; no search has been prepared yet.
  EXPECT_EQ(ts->root_tb, -1);
  EXPECT_EQ(ts->last_depth, 1);
  EXPECT_EQ(ts->h_id, 1);
  EXPECT_EQ(ts->max_depth, 200);
  EXPECT_EQ(ts->max_time, 3600000);
  ts->nodes = 99;
  ts->score_hash_hits = 7;
  ts->history[12][28] = 500;
  ts->killer2[WHITE] = move(12, 28, MOVE_PAWN | MOVE_DOUBLE);
  ts->reply[12][28] = move(52, 36, MOVE_PAWN | MOVE_DOUBLE);
  ts->pc[0][0] = move(6, 21, 0);
  ts->last_score = 35;
  ts->h_id = 7;
  ts->ponder_time = 120;
  ts->clear_for_search();
  EXPECT_EQ(ts->nodes, 0u);
  EXPECT_EQ(ts->score_hash_hits, 0u);
  EXPECT_EQ(ts->history[12][28], 0);
  EXPECT_TRUE(ts->killer2[WHITE].is_null());
  EXPECT_TRUE(ts->reply[12][28].is_null());
  // From here on the values set above must survive, so the call cannot simply wipe the whole
  // object.
  EXPECT_EQ(ts->pc[0][0], move(6, 21, 0));
  EXPECT_EQ(ts->last_score, 35);
  EXPECT_EQ(ts->h_id, 7);
  EXPECT_EQ(ts->ponder_time, 120);
}

TEST(move, packs_from_lowest_byte_up) {
  move e2e4(12, 28, MOVE_DOUBLE | MOVE_PAWN);
  // From square 12, to square 28 and flags 0x18 give 12 + 7168 + 1572864 = 1580044.
  EXPECT_EQ(e2e4.code(), 12u | 28u << 8 | 0x18u << 16);
  EXPECT_EQ(move::from_code(e2e4.code()), e2e4);
  EXPECT_TRUE(move().is_null());
  EXPECT_FALSE(e2e4.is_null());
  // The promotion piece has to survive the round trip through the code too.
  move promo(52, 60, MOVE_PROMOTE | MOVE_PAWN, QUEEN);
  EXPECT_EQ(move::from_code(promo.code()).promote, QUEEN);
}
