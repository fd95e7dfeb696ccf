// The learning form's search differences: the root pass given up on a first-move fail low with
// its marks, analysis lines kept open for the same move, the statistics texts with 64-bit
// counts, the principal variation left in the main table, and the increment in the time target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "control/control.h"
#include "control/logs.h"
#include "search_fixture.h"

namespace {

const std::string ERASE = "\r" + std::string(78, ' ') + "\r";
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

class learning_search : public ::testing::Test {
 protected:
  void SetUp() override { fresh_search_state(200); }
  void TearDown() override {
    post = 0;
    xboard = 0;
    logging = 0;
    game.ts.analysis_mode = 0;
    game.ts.fail_state = 0;
    game.ts.shown_move = move();
  }
};

// Mate in one with Qh5xf7 is there, but the root pass tries a losing hash move first: failing
// low, it ends at once and never reaches the mate.
TEST_F(learning_search, first_move_fail_low_ends_the_root_pass) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
  ASSERT_TRUE(set_fen(fen));
  search_current(1);  // links the tree to the game
  tree_search& t = game.ts;
  t.node[0].pos = game.pos;
  t.node[0].pos.hmove = find_move(game.pos, "h5h6");
  ASSERT_FALSE(t.node[0].pos.hmove.is_null());
  t.max_ply = 3;
  t.pc[0][0] = move();
  t.last_score = 0;
  post = 1;
  int score = 0;
  const std::string out = capture_stdout([&] { score = t.root_pass(0, 1, 2); });
  EXPECT_LE(score, 0);
  EXPECT_TRUE(t.pc[0][0].is_null()) << coord(t.pc[0][0]);
  EXPECT_EQ(t.fail_state, 0);
  EXPECT_EQ(out, " <--> ");

  // With the whole window the same pass finds the mate.
  t.node[0].pos.hmove = find_move(game.pos, "h5h6");
  post = 0;
  EXPECT_GT(t.root_pass(-MATE, MATE, 2), MATE_THRESHOLD);
  EXPECT_EQ(coord(t.pc[0][0]), "h5f7");
}

TEST_F(learning_search, fail_low_marks_on_console_xboard_and_log) {
  ASSERT_TRUE(set_fen(START));
  tree_search& t = game.ts;
  t.node[0].pos = game.pos;
  t.pc[0][0] = find_move(game.pos, "e2e4");
  t.pc[0][1] = move();
  t.max_ply = 7;
  t.fail_state = -1;
  EXPECT_EQ(capture_stdout([&] { t.search_display(-40); }), " <--> ");
  xboard = 1;
  EXPECT_EQ(capture_stdout([&] { t.search_display(-40); }), "--\n");
  xboard = 0;

  char dir[] = "/tmp/corvane-learn-log-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/log";
  logfile.open(file);
  logging = 1;
  t.log_search(-40);
  logfile.close();
  logging = 0;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "  7.   --   \n");
  std::remove(file.c_str());
  rmdir(dir);
}

// In analysis the console form writes every line afresh; this form replaces the open line while
// the best move stays, and leaves it when the move changes.
TEST_F(learning_search, analysis_lines_replace_the_open_line_of_the_same_move) {
  ASSERT_TRUE(set_fen(START));
  tree_search& t = game.ts;
  t.node[0].pos = game.pos;
  t.pc[0][0] = find_move(game.pos, "e2e4");
  t.pc[0][1] = move();
  t.max_ply = 3;
  t.nodes = 1234;
  t.start_time = GetTime();
  t.analysis_mode = 1;
  t.shown_move = move();
  EXPECT_EQ(capture_stdout([&] { t.search_display(10); }), ERASE + "  3.   0.10     0     1234   1. e4");
  EXPECT_EQ(capture_stdout([&] { t.search_display(12); }), ERASE + "  3.   0.12     0     1234   1. e4");
  t.pc[0][0] = find_move(game.pos, "d2d4");
  EXPECT_EQ(capture_stdout([&] { t.search_display(15); }), "\n  3.   0.15     0     1234   1. d4\n");
}

TEST_F(learning_search, statistics_texts_with_counts_beyond_32_bits) {
  tree_search& t = game.ts;
  t.nodes = 5000000000ULL;
  t.qnodes = 4294967296ULL;
  t.evals = 7;
  t.hash_hits = 8;
  t.hash_moves = 9;
  t.pawn_hash_hits = 10;
  t.null_cuts = 11;
  t.exten = 12;
  t.qchecks = 13;
  t.int_iter = 14;
  t.egtb_probes = 15;
  t.egtb_hits = 16;
  t.fail_high = 4;
  t.fail_high_first = 3;
  post = 1;
  const std::string out = capture_stdout([&] { search_statistics(&t, 100000); });
  EXPECT_EQ(out,
            "\nnode_count = 5000000000 quiescent nodes = 4294967296 eval_count = 7\n"
            "hash hits = 8 hash moves = 9 pawn hash hits = 10\n"
            "node_rate = 5000000 null cuts = 11 exten = 12 qchecks = 13\n"
            " int_iter = 14 egtb_probes = 15 egtb_hits = 16 fail_high(%) = 75\n");

  char dir[] = "/tmp/corvane-learn-log-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/log";
  logfile.open(file);
  logging = 1;
  post = 0;
  search_statistics(&t, 100000);
  logfile.close();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "node_count = 5000000000, quiescent_nodes = 4294967296, eval_count = 7\n"
            "hash hits = 8, hash moves = 9, pawn hash hits = 10\n"
            "node_rate = 5000000, null_cuts = 11, exten = 12, qchecks = 13, int_iter = 14\n"
            "egtb_probes = 15, egtb_hits = 16, fail_high(pct) = 75\n");
  std::remove(file.c_str());
  rmdir(dir);
}

// After a search every position along the principal variation holds the line's move in slot 0
// of its bucket, with a depth no probe takes a score from.
TEST_F(learning_search, principal_variation_is_left_in_the_main_table) {
  ASSERT_TRUE(set_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"));
  search_current(5);
  const tree_search& t = game.ts;
  position p = game.pos;
  int walked = 0;
  for (int k = 0; k < MAX_PLY && !t.pc[0][k].is_null(); k++) {
    const hash_rec& e = hash_table[p.hcode & (TAB_SIZE - 1)].e[0];
    EXPECT_EQ(e.key, p.hcode) << k;
    EXPECT_EQ(e.m, t.pc[0][k]) << k;
    EXPECT_EQ(e.depth, -2) << k;
    EXPECT_EQ(e.id, t.h_id) << k;
    ASSERT_TRUE(p.exec_move(t.pc[0][k], 0));
    walked++;
  }
  EXPECT_GE(walked, 2);
}

// The increment counts in the time target where the clock is divided: in full above six
// increments on the clock, half above three.
TEST_F(learning_search, time_target_spends_the_increment) {
  struct target_case {
    int xboard_mode;
    int mttc;
    int inc;
    float clock;
    int target;
  } cases[] = {
      {1, 0, 2, 30000.0f, 30000 / 30 + 200},  // above 6 x inc x 100
      {1, 0, 2, 1000.0f, 1000 / 30 + 100},    // above 3 x inc x 100
      {1, 0, 2, 600.0f, 600 / 30},            // neither
      {1, 10, 3, 20000.0f, 20000 / 11 + 300}, // moves to the control
      {0, 0, 5, 20000.0f, 20000},             // console without a control: the whole clock
      // Clocks beyond an int: the longest target, the increment on top of it included.
      {1, 0, 3600, 1.0e11f, INT32_MAX},
      {1, 1, 2, 1.0e10f, INT32_MAX},
      {0, 0, 0, 2.16e9f, INT32_MAX},
  };
  const int saved_ponder = ponder_flag;
  ponder_flag = 1;
  for (const target_case& c : cases) {
    SCOPED_TRACE(c.clock);
    xboard = c.xboard_mode;
    game.mttc = c.mttc;
    game.inc = c.inc;
    EXPECT_EQ(time_target(c.clock), c.target);
  }
  ponder_flag = saved_ponder;
  game.mttc = 0;
  game.inc = 0;
}

}  // namespace

// The searches hand their window to the evaluation, whose early return then saves work: the same
// search with a margin no score reaches (so that it never returns early) visits other nodes.
TEST_F(learning_search, the_evaluation_returns_early_outside_the_node_window) {
  const int saved = EARLY_EXIT;
  auto nodes_with_margin = [](int margin) {
    EARLY_EXIT = margin;
    set_fen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -");
    search_current(6);
    return game.ts.nodes;
  };
  const uint64_t early = nodes_with_margin(320);
  const uint64_t never = nodes_with_margin(2 * MATE);
  EARLY_EXIT = saved;
  EXPECT_NE(early, never);
  EXPECT_EQ(nodes_with_margin(320), early);  // the same search again: the difference is the margin's
  EARLY_EXIT = saved;
}
