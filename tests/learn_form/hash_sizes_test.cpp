// The learning form's two hash tables: their sizing, the small floor for a zero budget, and the
// keys made again (unchanged) with the generator's later draws taken off the fixed sequence.
#include <gtest/gtest.h>

#include "board/position.h"
#include "search/hash.h"

namespace {

struct size_case {
  unsigned mb;
  uint64_t tab;
  uint64_t pawn;
};

// 0 takes the floor of 1 MB; nothing else has a minimum.
const size_case SIZE_CASES[] = {
    {0, 8192, 8192},          {1, 8192, 8192},          {2, 16384, 16384},
    {16, 131072, 131072},     {17, 131072, 131072},     {32, 262144, 262144},
    {64, 524288, 524288},     {128, 1048576, 1048576},
};

TEST(learning_hash, two_tables_sized_from_the_budget) {
  for (const size_case& c : SIZE_CASES) {
    SCOPED_TRACE(c.mb);
    close_hash();
    set_hash_size(c.mb);
    EXPECT_EQ(TAB_SIZE, c.tab);
    EXPECT_EQ(PAWN_SIZE, c.pawn);
    ASSERT_NE(hash_table, nullptr);
    ASSERT_NE(pawn_table, nullptr);
    EXPECT_EQ(score_table, nullptr);
    EXPECT_EQ(cmove_table, nullptr);
    // Every bucket is usable: a store and a probe at the last index.
    const uint64_t key = TAB_SIZE - 1;
    put_hash(&key, 55, 0, 100, 4, 0u, 0, 2);
    int type = 0, depth = 0, threat = 0;
    move m;
    EXPECT_EQ(get_hash(&key, &type, &depth, &threat, &m), 55);
  }
  close_hash();
  set_hash_size(16);
}

TEST(learning_hash, resizing_remakes_the_same_keys_and_reseeds_later_draws) {
  set_hash_size(16);
  const uint64_t h = hval[9][27], w = hwtm, e = ep_code[44];
  // Two resizes in a row: the keys are the same, but the draws after each are not the fixed
  // sequence that follows start_code (the clock seeds them).
  close_hash();
  set_hash_size(8);
  EXPECT_EQ(hval[9][27], h);
  EXPECT_EQ(hwtm, w);
  EXPECT_EQ(ep_code[44], e);
  const uint32_t after_resize = genrand_word();
  start_code();
  const uint32_t after_keys = genrand_word();
  EXPECT_NE(after_resize, after_keys);
  close_hash();
  set_hash_size(16);
}

}  // namespace
