#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/settings.h"
#include "search/tb_probe.h"
#include "tb_fixture.h"
#include "tbkit/tbkit.h"

namespace {

constexpr int MATE = 10000000;

// Search score of a win in m moves (m > 0), a loss after -m moves (m < 0, or -1000 for mated
// now) or a draw (m = 0), at distance ply from the root.
int expected_score(int m, int ply) {
  if (m == 0) return 0;
  if (m == -1000) return ply - MATE;
  return m > 0 ? MATE - 2 * m - ply : -MATE - 2 * m + ply;
}

// The position with colours exchanged: ranks mirrored, piece colours and side to move swapped.
position colour_flipped(const position& p) {
  position f{};
  for (int s = 0; s < 64; s++) {
    int code = p.sq[s];
    if (code != EMPTY) {
      int colour = piece_colour(code) ^ 1, type = piece_type(code);
      f.sq[s ^ 56] = int8_t(type + (colour == WHITE ? 8 : 0));
      int8_t* list = f.plist[colour][type];
      list[++list[0]] = int8_t(s ^ 56);
      if (type != PAWN) f.pieces[colour]++;
    }
  }
  f.wtm = p.wtm ^ 1;
  f.ep = p.ep != 0 ? p.ep ^ 56 : 0;
  return f;
}

class tb_probe_test : public ::testing::Test {
 protected:
  tb_dir marked{true};
  int saved_egtb = EGTB;
  void SetUp() override { EGTB = IInitializeTb(marked.path.c_str()); }
  void TearDown() override { EGTB = saved_egtb; }
};

}  // namespace

TEST(tb_score, maps_the_layer_value_to_a_search_score) {
  struct score_case { int v, ply, score; };
  const score_case cases[] = {
      {32767, 0, -1},            {32767, 9, -1},           {0, 0, 0},
      {0, 7, 0},                 {32700, 5, 9999861},      {-32700, 5, -9999863},
      {32766, 0, MATE - 2},      {32766, 3, MATE - 5},     {-32766, 0, -MATE},
      {-32766, 4, 4 - MATE},     {32757, 1, MATE - 21},    {-32756, 2, -MATE + 20 + 2},
      {1, 0, 9934468},           {-1, 0, -9934470},
  };
  for (const score_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " at ply " << c.ply);
    EXPECT_EQ(tb_score(c.v, c.ply), c.score);
  }
  // Every win and loss lies beyond the mate threshold.
  EXPECT_GT(tb_score(1, 200), 5000000);
  EXPECT_LT(tb_score(-1, 200), -5000000);
}

TEST(tb_arrays, follow_the_piece_lists_in_type_order) {
  struct arrays_case {
    const char* fen;
    int white[8], black[8], counters[10];
  };
  const arrays_case cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - -",
       {KING, QUEEN, 0, 0, A1, B1, 0, 0}, {KING, 0, 0, 0, 36, 0, 0, 0},
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"8/8/8/3pPk2/8/8/8/K7 w - d6",
       {KING, PAWN, 0, 0, A1, 36, 0, 0}, {KING, PAWN, 0, 0, 37, 35, 0, 0},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"r3k3/8/8/8/8/8/8/Q2NK2B b - -",
       {KING, KNIGHT, BISHOP, QUEEN, E1, D1, H1, A1}, {KING, ROOK, 0, 0, E8, A8, 0, 0},
       {0, 1, 1, 0, 1, 0, 0, 0, 1, 0}},
      {"4k3/8/8/8/8/8/8/R3K2R w - -",
       {KING, ROOK, ROOK, 0, E1, A1, H1, 0}, {KING, 0, 0, 0, E8, 0, 0, 0},
       {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
  };
  for (const arrays_case& c : cases) {
    SCOPED_TRACE(c.fen);
    position p = tb_position(c.fen);
    int white[8], black[8], counters[10];
    ASSERT_EQ(tb_arrays(&p, white, black, counters), 1);
    for (int k = 0; k < 8; k++) EXPECT_EQ(white[k], c.white[k]) << "white entry " << k;
    for (int k = 0; k < 8; k++) EXPECT_EQ(black[k], c.black[k]) << "black entry " << k;
    for (int k = 0; k < 10; k++) EXPECT_EQ(counters[k], c.counters[k]) << "counter " << k;
  }

  // More than three pieces besides a king: nothing is written.
  position p = tb_position("4k3/8/8/8/8/8/8/RN2K1NR w - -");
  int white[8], black[8], counters[10];
  std::memset(white, 0x55, sizeof white);
  EXPECT_EQ(tb_arrays(&p, white, black, counters), 0);
  EXPECT_EQ(white[0], 0x55555555);
}

// Mate distances cross-checked with Stockfish 15.1 (its "score mate" for these positions, the
// longer ones confirmed with "go mate N").
TEST_F(tb_probe_test, three_men_positions_probe_to_their_mate_distance) {
  struct probe_case { const char* fen; int mate; };
  const probe_case cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - -", 9},
      {"8/8/8/4k3/8/8/8/KQ6 b - -", -9},
      {"k7/8/1K6/8/8/8/8/6Q1 w - -", 1},
      {"k6Q/8/1K6/8/8/8/8/8 b - -", -1000},
      {"Q7/8/8/8/7k/2K5/8/8 w - -", 5},
      {"8/8/3Q1K2/8/6k1/8/8/8 w - -", 5},
      {"8/8/8/2K5/2Q5/5k2/8/8 w - -", 6},
      {"8/3QK3/8/1k6/8/8/8/8 b - -", -6},
      {"7Q/3k4/8/8/8/5K2/8/8 b - -", -7},
      {"8/8/8/3Q4/8/7K/1k6/8 w - -", 8},
      {"8/8/8/8/2Q3k1/8/8/K7 b - -", -9},
      {"8/2k1K3/8/8/8/7R/8/8 w - -", 6},
      {"8/8/8/8/8/8/2K4R/5k2 w - -", 6},
      {"8/8/5K2/7k/8/2R5/8/8 b - -", -8},
      {"8/4K3/5R2/k7/8/8/8/8 w - -", 9},
      {"8/2R5/8/1k6/8/8/3K4/8 w - -", 9},
      {"8/8/4K3/8/8/5R2/3k4/8 w - -", 11},
      {"7R/7K/8/5k2/8/8/8/8 w - -", 14},
      {"8/2K5/8/8/8/8/7k/6Q1 b - -", 0},   // the king takes the queen
      {"8/8/8/8/8/8/5Q2/K6k b - -", 0},    // stalemate
      {"8/8/8/8/3k4/8/8/KB6 w - -", 0},
      {"8/8/8/8/3k4/8/8/KN6 b - -", 0},
  };
  for (const probe_case& c : cases) {
    SCOPED_TRACE(c.fen);
    position p = tb_position(c.fen);
    for (int ply : {0, 1, 6}) {
      EXPECT_EQ(probe_tb(&p, ply), expected_score(c.mate, ply)) << "ply " << ply;
    }
    // The same position with the colours exchanged is held by the same table, inverted.
    position f = colour_flipped(p);
    int white[8], black[8], counters[10];
    ASSERT_EQ(tb_arrays(&f, white, black, counters), 1);
    EXPECT_LT(IDescFindFromCounters(counters), 0);
    EXPECT_EQ(probe_tb(&f, 3), expected_score(c.mate, 3));
  }
}

TEST_F(tb_probe_test, a_mated_side_with_the_colours_exchanged_scores_mated_now) {
  // White's king on a1 is mated by the queen on b2, defended by the king on c1.
  position p = tb_position("8/8/8/8/8/8/1q6/K1k5 w - -");
  EXPECT_EQ(probe_tb(&p, 0), -MATE);
  EXPECT_EQ(probe_tb(&p, 5), 5 - MATE);
}

TEST_F(tb_probe_test, answers_nothing_outside_the_tables) {
  const char* no_answer[] = {
      "8/8/8/4k3/8/8/8/KQ5r w - -",                                  // four men
      "8/8/8/4k3/8/8/4P3/K7 w - -",                                  // pawn
      "8/8/8/4k3/8/8/4p3/K7 b - -",                                  // pawn
      "4k3/8/8/8/8/8/8/4K3 w - -",                                   // bare kings
      "k7/8/8/8/8/8/8/Q6K w - -",                                    // side not to move in check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",       // start position
  };
  for (int egtb : {3, 5, 32}) {
    EGTB = egtb;
    for (const char* fen : no_answer) {
      SCOPED_TRACE(testing::Message() << fen << " with EGTB " << egtb);
      position p = tb_position(fen);
      EXPECT_EQ(probe_tb(&p, 0), -1);
    }
  }
  // Without tablebases nothing is probed, also where the tables would answer.
  position kqk = tb_position("8/8/8/4k3/8/8/8/KQ6 w - -");
  EGTB = 0;
  EXPECT_EQ(probe_tb(&kqk, 0), -1);
  EGTB = 3;
  EXPECT_EQ(probe_tb(&kqk, 0), expected_score(9, 0));
  IInitializeTb((marked.path + "/missing").c_str());
  EXPECT_EQ(probe_tb(&kqk, 0), -1);
}

namespace {

// Runs init_tablebases with the given NALIMOV_PATH (none when null), EGTB_PATH and CACHE_SIZE,
// restoring the settings afterwards; returns the standard output.
struct init_result { int egtb; std::string path; int cache_bytes; std::string output; };

init_result run_init(const char* nalimov, const std::string& egtb_path, float cache_mb) {
  char saved_path[sizeof EGTB_PATH];
  std::memcpy(saved_path, EGTB_PATH, sizeof EGTB_PATH);
  float saved_cache = CACHE_SIZE;
  int saved_egtb = EGTB;
  if (nalimov != nullptr)
    setenv("NALIMOV_PATH", nalimov, 1);
  else
    unsetenv("NALIMOV_PATH");
  std::snprintf(EGTB_PATH, sizeof EGTB_PATH, "%s", egtb_path.c_str());
  CACHE_SIZE = cache_mb;
  testing::internal::CaptureStdout();
  init_tablebases();
  init_result r{EGTB, EGTB_PATH, EGTB_cache_bytes, testing::internal::GetCapturedStdout()};
  unsetenv("NALIMOV_PATH");
  std::memcpy(EGTB_PATH, saved_path, sizeof EGTB_PATH);
  CACHE_SIZE = saved_cache;
  EGTB = saved_egtb;
  return r;
}

}  // namespace

TEST(init_tablebases, registers_the_tables_of_the_chosen_directory) {
  tb_dir marked(true), unmarked(false);

  init_result r = run_init(nullptr, marked.path, 4.0f);
  EXPECT_EQ(r.egtb, 3);
  EXPECT_EQ(r.cache_bytes, 4 * 1048576);
  EXPECT_NE(EGTB_cache, nullptr);
  EXPECT_EQ(r.output, "");

  r = run_init(nullptr, unmarked.path, 4.0f);
  EXPECT_EQ(r.egtb, 0);
  r = run_init(nullptr, "./no-such-tablebase-dir", 4.0f);
  EXPECT_EQ(r.egtb, 0);

  // NALIMOV_PATH replaces the directory.
  r = run_init(marked.path.c_str(), unmarked.path, 4.0f);
  EXPECT_EQ(r.egtb, 3);
  EXPECT_EQ(r.path, marked.path);
  r = run_init(unmarked.path.c_str(), marked.path, 4.0f);
  EXPECT_EQ(r.egtb, 0);
  EXPECT_EQ(r.path, unmarked.path);

  // One too long for EGTB_PATH is refused with a message and the directory is kept.
  std::string too_long(sizeof EGTB_PATH, 'x');
  r = run_init(too_long.c_str(), marked.path, 4.0f);
  EXPECT_EQ(r.egtb, 3);
  EXPECT_EQ(r.path, marked.path);
  EXPECT_EQ(r.output, "Error(NALIMOV_PATH too long--using " + marked.path + ")\n");
  std::string fits(sizeof EGTB_PATH - 1, 'x');
  r = run_init(fits.c_str(), marked.path, 4.0f);
  EXPECT_EQ(r.path, fits);
  EXPECT_EQ(r.egtb, 0);
}

TEST(init_tablebases, clamps_the_cache_size) {
  tb_dir marked(true);
  struct cache_case { float mb; int bytes; };
  const cache_case cases[] = {
      {4.0f, 4194304},       {0.5f, 524288},        {0.0f, 0},
      {-3.0f, 0},            {NAN, 0},              {-INFINITY, 0},
      {5000.0f, 1073741824}, {INFINITY, 1073741824},
  };
  for (const cache_case& c : cases) {
    SCOPED_TRACE(c.mb);
    init_result r = run_init(nullptr, marked.path, c.mb);
    EXPECT_EQ(r.cache_bytes, c.bytes);
    EXPECT_EQ(EGTB_cache != nullptr, c.bytes > 0);
    EXPECT_EQ(r.egtb, 3);  // the tables are held in memory and need no cache
  }
  run_init(nullptr, marked.path, 4.0f);
}
