// Sizing, clearing, store, probe and replacement of the hash tables.
#include <cstdio>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "search/hash.h"

namespace {

struct size_case {
  unsigned int mb;
  uint64_t tab, pawn, score, cmove;
};

// Sizes for budgets in megabytes; every count is checked by hand against the rule.
const size_case SIZE_CASES[] = {
    {16, 131072, 65536, 65536, 16384},
    {17, 65536, 131072, 262144, 32768},
    {20, 131072, 65536, 131072, 32768},
    {32, 262144, 131072, 131072, 32768},
    {64, 524288, 262144, 262144, 65536},
    {128, 1048576, 524288, 524288, 131072},
    {256, 2097152, 1048576, 1048576, 262144},
    {1024, 8388608, 4194304, 4194304, 1048576},
};

// Runs f with standard output captured and returns what it printed.
template <class F>
std::string captured(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

class hash_fixture : public testing::Test {
 protected:
  void SetUp() override {
    close_hash();
    set_hash_size(16);
  }
  void TearDown() override { close_hash(); }
  const hash_bucket& bucket(uint64_t key) { return hash_table[key & (TAB_SIZE - 1)]; }
};

TEST(hash_sizing, follows_the_budget_rule) {
  for (const size_case& c : SIZE_CASES) {
    SCOPED_TRACE(c.mb);
    uint64_t t, p, s, m;
    hash_sizes(c.mb, &t, &p, &s, &m);
    EXPECT_EQ(t, c.tab);
    EXPECT_EQ(p, c.pawn);
    EXPECT_EQ(s, c.score);
    EXPECT_EQ(m, c.cmove);
  }
}

TEST(hash_sizing, stays_in_64_bits_beyond_4295_mb) {
  // 8192 MB would wrap to about 3.9 GB in 32 bits, 4295 MB to 32 KB.
  uint64_t t, p, s, m;
  hash_sizes(8192, &t, &p, &s, &m);
  EXPECT_EQ(t, 67108864u);
  EXPECT_EQ(p, 33554432u);
  EXPECT_EQ(s, 33554432u);
  EXPECT_EQ(m, 8388608u);
  hash_sizes(4295, &t, &p, &s, &m);
  EXPECT_GE(t * 96 + p * 24 + s * 16 + m * 32, 2000000000u);
  EXPECT_LE(t * 96 + p * 24 + s * 16 + m * 32, 4295000000u);
}

TEST(hash_sizing, tiny_budgets_give_the_smallest_tables) {
  uint64_t t, p, s, m;
  hash_sizes(0, &t, &p, &s, &m);
  EXPECT_EQ(t, 2u);
  EXPECT_EQ(p, 2u);
  EXPECT_EQ(s, 2u);
  EXPECT_EQ(m, 2u);
}

TEST_F(hash_fixture, small_request_uses_16_mb_with_a_message) {
  close_hash();
  EXPECT_EQ(captured([] { set_hash_size(8); }), "Minimum total hash size is 16 MB, using 16 MB\n");
  EXPECT_EQ(TAB_SIZE, 131072u);
  EXPECT_EQ(PAWN_SIZE, 65536u);
  EXPECT_EQ(SCORE_SIZE, 65536u);
  EXPECT_EQ(CMOVE_SIZE, 16384u);
  close_hash();
  EXPECT_EQ(captured([] { set_hash_size(16); }), "");
}

TEST_F(hash_fixture, oversized_request_is_clamped_and_failure_falls_back_to_16_mb) {
  close_hash();
  hash_byte_limit = 20000000;  // as if the machine could give no more than 20 MB
  const std::string out = captured([] { set_hash_size(4000000000u); });
  hash_byte_limit = UINT64_MAX;
  EXPECT_EQ(out, "Maximum total hash size is " + std::to_string(MAX_HASH_MB) + " MB, using " +
                     std::to_string(MAX_HASH_MB) +
                     " MB\nError(Not enough memory for the hash tables, using 16 MB)\n");
  EXPECT_EQ(TAB_SIZE, 131072u);
  EXPECT_EQ(PAWN_SIZE, 65536u);
  EXPECT_EQ(SCORE_SIZE, 65536u);
  EXPECT_EQ(CMOVE_SIZE, 16384u);
  ASSERT_NE(hash_table, nullptr);
  ASSERT_NE(pawn_table, nullptr);
  ASSERT_NE(score_table, nullptr);
  ASSERT_NE(cmove_table, nullptr);
  const uint64_t key = 0x31;
  put_hash(&key, 5, 0, 10, 2, 0u, 0, 2);
  int type, depth, mt;
  move m;
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), 5);
}

// The tables rely on an allocation that cannot be had coming back empty: so it does in every
// build, the sanitizer build included (whose allocator would otherwise end the program).
TEST(hash_memory, an_allocation_that_cannot_be_had_comes_back_empty) {
  char* p = new (std::nothrow) char[size_t(1) << 50];
  EXPECT_EQ(p, nullptr);
  delete[] p;
}

TEST_F(hash_fixture, without_memory_a_minimal_table_set_still_works) {
  close_hash();
  hash_byte_limit = 1000;
  const std::string out = captured([] { set_hash_size(64); });
  hash_byte_limit = UINT64_MAX;
  EXPECT_NE(out.find("minimal tables"), std::string::npos) << out;
  EXPECT_EQ(TAB_SIZE, 2u);
  EXPECT_EQ(CMOVE_SIZE, 2u);
  const uint64_t key = 0x31;
  put_hash(&key, 5, 0, 10, 2, 0u, 0, 2);
  int type, depth, mt;
  move m;
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), 5);
  EXPECT_EQ(pawn_table[1].open_files, 0xff);
  // The built-in set is not freed; the next opening allocates again.
  close_hash();
  EXPECT_EQ(hash_table, nullptr);
  EXPECT_EQ(open_hash(), 1);  // the same two-entry counts, now from the heap
  close_hash();
  set_hash_size(16);
  EXPECT_EQ(TAB_SIZE, 131072u);
}

TEST_F(hash_fixture, close_clears_the_pointers_and_tolerates_repeats) {
  close_hash();
  EXPECT_EQ(hash_table, nullptr);
  EXPECT_EQ(pawn_table, nullptr);
  EXPECT_EQ(score_table, nullptr);
  EXPECT_EQ(cmove_table, nullptr);
  close_hash();
  // Opening over open tables frees the old ones first (the sanitizer build sees any leak).
  open_hash();
  open_hash();
  EXPECT_NE(hash_table, nullptr);
}

TEST_F(hash_fixture, open_marks_every_entry_empty) {
  const uint64_t key = 0x1234;
  put_hash(&key, 5, 0, 10, 4, move(12, 28, 0x18).code(), 1, 2);
  pawn_table[7].key = 99;
  score_table[7].key = 99;
  cmove_table[7].e[0].key = 99;
  close_hash();
  open_hash();
  for (uint64_t i = 0; i < TAB_SIZE; i += 997) {
    for (const hash_rec& e : hash_table[i].e) {
      ASSERT_EQ(e.key, 0u);
      ASSERT_EQ(e.type, 0);
      ASSERT_EQ(e.depth, -2);
      ASSERT_EQ(e.id, 0);
      ASSERT_TRUE(e.m.is_null());
    }
  }
  const hash_rec& e = bucket(key).e[0];
  EXPECT_EQ(e.key, 0u);
  EXPECT_EQ(e.score, 0);
  EXPECT_EQ(e.mate_threat, 0);
  const pawn_rec& p = pawn_table[7];
  EXPECT_EQ(p.key, 0u);
  EXPECT_EQ(p.open_files, 0xff);
  EXPECT_EQ(p.white_half_open, 0xff);
  EXPECT_EQ(p.black_half_open, 0xff);
  EXPECT_EQ(p.white_passed, 0);
  EXPECT_EQ(p.black_passed, 0);
  EXPECT_EQ(p.white_outposts, 0);
  EXPECT_EQ(score_table[7].key, 0u);
  EXPECT_EQ(cmove_table[7].e[0].key, 0u);
  EXPECT_EQ(cmove_table[7].e[0].depth, -2);
  EXPECT_EQ(cmove_table[7].e[1].depth, -2);
  EXPECT_EQ(cmove_table[7].e[0].id, 0);
}

TEST_F(hash_fixture, miss_clears_the_move_only) {
  const uint64_t key = 0xabcdef;
  int type = 77, depth = 77, mt = 77;
  move m(1, 2, 0);
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), HASH_MISS);
  EXPECT_TRUE(m.is_null());
  EXPECT_EQ(type, 77);
  EXPECT_EQ(depth, 77);
  EXPECT_EQ(mt, 77);
}

struct store_case {
  const char* what;
  int score, alpha, beta;
  bool stored;
  int type;
  int read_back;
  bool keeps_move;
};

// Entry type from the window, and the 16-bit clamps: only mate and tablebase scores read back
// as a mate bound; other large scores become the +-31999 bound on the true side.
const store_case STORE_CASES[] = {
    {"exact", 37, 0, 100, true, HASH_EXACT, 37, true},
    {"fail high stores beta", 500, 0, 100, true, HASH_LOWER, 100, true},
    {"fail low stores alpha without move", -50, 0, 100, true, HASH_UPPER, 0, false},
    {"score equal to beta", 100, 0, 100, true, HASH_LOWER, 100, true},
    {"score equal to alpha", 0, 0, 100, true, HASH_UPPER, 0, false},
    {"31999 exact fits", 31999, 0, 40000, true, HASH_EXACT, 31999, true},
    {"-31999 exact fits", -31999, -40000, 0, true, HASH_EXACT, -31999, true},
    {"exact 40000 is a lower bound, not a mate", 40000, 0, 50000, true, HASH_LOWER, 31999, true},
    {"exact -40000 is an upper bound, not a mate", -40000, -50000, 0, true, HASH_UPPER, -31999,
     true},
    {"big fail high", 4000000, 0, 3000000, true, HASH_LOWER, 31999, true},
    {"fail low at alpha 40000 is dropped", 100, 40000, 40001, false, 0, 0, false},
    {"fail high at beta -40000 is dropped", 100, -40001, -40000, false, 0, 0, false},
    {"mate found", 9999990, 0, 10000000, true, HASH_LOWER, HASH_MATE_SCORE, true},
    {"mated", -9999990, -10000000, 0, true, HASH_UPPER, -HASH_MATE_SCORE, true},
    {"tablebase win", 9999800, -100, 10000000, true, HASH_LOWER, HASH_MATE_SCORE, true},
    {"mate fail high", 9999995, 0, 9999990, true, HASH_LOWER, HASH_MATE_SCORE, true},
};

TEST_F(hash_fixture, store_types_and_clamps) {
  uint64_t key = 0x5555000000000000ULL;
  for (const store_case& c : STORE_CASES) {
    SCOPED_TRACE(c.what);
    key += 0x10001;
    const move given(12, 28, 0x18);
    put_hash(&key, c.score, c.alpha, c.beta, 6, given.code(), 1, 3);
    int type = -9, depth = -9, mt = -9;
    move m;
    const int v = get_hash(&key, &type, &depth, &mt, &m);
    if (!c.stored) {
      EXPECT_EQ(v, HASH_MISS);
      continue;
    }
    EXPECT_EQ(v, c.read_back);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(depth, 6);
    EXPECT_EQ(mt, 1);
    EXPECT_EQ(m, c.keeps_move ? given : move());
  }
}

TEST_F(hash_fixture, probe_takes_the_deepest_entry) {
  const uint64_t key = 0x77;
  put_hash(&key, 10, 0, 100, 3, 0u, 0, 2);
  put_hash(&key, 20, 0, 100, 7, 0u, 0, 3);  // a later search: the age-2 entry is free
  ASSERT_EQ(bucket(key).e[0].depth, 7);
  // The same key twice: depth 3 in slot 1 after depth 7 in slot 0 is overwritten by age.
  put_hash(&key, 30, 0, 100, 3, 0u, 0, 4);
  const uint64_t other = key + TAB_SIZE;
  put_hash(&other, 40, 0, 100, 9, 0u, 0, 4);
  int type, depth, mt;
  move m;
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), 30);
  EXPECT_EQ(depth, 3);

  // Two entries of one key: depth 3 in slot 0, depth 7 in slot 2.
  close_hash();
  open_hash();
  put_hash(&key, 10, 0, 100, 3, 0u, 0, 5);
  put_hash(&other, 11, 0, 100, 1, 0u, 0, 5);
  hash_bucket& b = hash_table[key & (TAB_SIZE - 1)];
  b.e[2] = b.e[0];
  b.e[2].depth = 7;
  b.e[2].score = 70;
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), 70);
  EXPECT_EQ(depth, 7);
  // Equal depths: the lower slot.
  b.e[2].depth = 3;
  EXPECT_EQ(get_hash(&key, &type, &depth, &mt, &m), 10);
}

TEST_F(hash_fixture, replacement_prefers_old_entries_then_the_shallowest) {
  const uint64_t base = 0x40;
  const int depths[4] = {5, 3, 3, 9};
  for (int i = 0; i < 4; i++) {
    const uint64_t k = base + TAB_SIZE * (i + 1);
    put_hash(&k, i, -100, 100, depths[i], 0u, 0, 8);
  }
  const hash_bucket& b = bucket(base);
  for (int i = 0; i < 4; i++) ASSERT_EQ(b.e[i].depth, depths[i]);

  // All four of the current age with other keys: the first of the shallowest goes.
  const uint64_t k = base + TAB_SIZE * 9;
  put_hash(&k, 50, -100, 100, 4, 0u, 0, 8);
  EXPECT_EQ(b.e[1].key, k);
  EXPECT_EQ(b.e[2].depth, 3);

  // Its own key is overwritten in place, even when deeper.
  put_hash(&k, 60, -100, 100, 1, 0u, 0, 8);
  EXPECT_EQ(b.e[1].key, k);
  EXPECT_EQ(b.e[1].depth, 1);

  // In a new search the first entry of an older age goes, whatever its depth.
  const uint64_t k2 = base + TAB_SIZE * 10;
  put_hash(&k2, 70, -100, 100, 0, 0u, 0, 9);
  EXPECT_EQ(b.e[0].key, k2);
  EXPECT_EQ(b.e[0].id, 9);
}

TEST_F(hash_fixture, entry_fields_are_stored_in_their_widths) {
  const uint64_t key = 0x9abc;
  put_hash(&key, 5, 0, 100, -1, move(8, 16, 0x10).code(), 0x101, 101);
  const hash_rec& e = bucket(key).e[0];
  EXPECT_EQ(e.depth, -1);
  EXPECT_EQ(e.id, 101);
  EXPECT_EQ(e.mate_threat, 1);
  EXPECT_EQ(e.m, move(8, 16, 0x10));
  // The move can also be passed as a move.
  put_hash(&key, 5, 0, 100, 2, move(8, 24, 0x18), 0, 101);
  int type, depth, mt;
  move m;
  get_hash(&key, &type, &depth, &mt, &m);
  EXPECT_EQ(m, move(8, 24, 0x18));
}

TEST(hash_age, runs_from_2_to_101_and_wraps) {
  EXPECT_EQ(next_hash_age(1), 2);
  EXPECT_EQ(next_hash_age(2), 3);
  EXPECT_EQ(next_hash_age(100), 101);
  EXPECT_EQ(next_hash_age(101), 2);
}

}  // namespace
