// Time bounds, the extension on a falling score, the depth clamp, the clock and the input poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "../control/stdin_feed.h"
#include "control/input.h"
#include "control/logs.h"
#include "eval/eval.h"
#include "search_fixture.h"

namespace {

TEST(time_bounds, follow_the_clock_the_mode_and_st) {
  struct bounds_case {
    int cs;
    float timeleft;
    int mttc, xboard, max_time, keep;
    int limit, max_limit;
  } cases[] = {
      // console without moves per control: the whole clock
      {500, 500.0f, 0, 0, 3600000, 0, 500, 500},
      // xboard, level 40 5 0 with 300 s left and pondering: a sixth of the clock at most
      {1000, 30000.0f, 40, 1, 3600000, 0, 1000, 4000},
      // xboard, incremental, 60 s left, no pondering
      {150, 6000.0f, 0, 1, 3600000, 0, 150, 600},
      // st 5 caps the target and the cap, less the lag reserve under an interface
      {3000, 60000.0f, 0, 1, 5, 0, 495, 495},
      {3000, 60000.0f, 0, 0, 5, 0, 500, 500},
      // st 10 at the console and under an interface: its allowance whatever the clock shows
      {1000, 500.0f, 0, 0, 10, 0, 1000, 1000},
      {995, 6000.0f, 40, 1, 10, 0, 995, 995},
      // test suites and analysis keep their target
      {3000, 60000.0f, 0, 1, 5, 1, 3000, 495},
      {36000000, 500.0f, 0, 0, 3600000, 1, 36000000, 500},
      // huge values neither overflow nor wrap
      {INT_MAX, 3.0e9f, 0, 1, INT_MAX, 0, 500000000, 500000000},
      {INT_MAX, 3.0e38f, 0, 0, INT_MAX, 0, INT_MAX, INT_MAX},
  };
  for (const bounds_case& c : cases) {
    SCOPED_TRACE(c.cs);
    int limit = c.cs, max_limit = -1;
    search_time_bounds(c.cs, c.timeleft, c.mttc, c.xboard, c.max_time, c.keep, &limit, &max_limit);
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(max_limit, c.max_limit);
  }
}

TEST(time_bounds, ponder_target_doubles_without_overflow) {
  EXPECT_EQ(ponder_target(300, 0, 100), 200);
  EXPECT_EQ(ponder_target(300, 2, 100), 1100);
  EXPECT_EQ(ponder_target(300, 1, 600), 0);
  EXPECT_EQ(ponder_target(INT_MAX, 2, 0), INT_MAX);
  EXPECT_EQ(ponder_target(INT_MAX, 2, INT_MAX), INT_MAX);
}

TEST(time_bounds, depth_limit_is_clamped) {
  EXPECT_EQ(search_depth_limit(INT_MIN), 1);
  EXPECT_EQ(search_depth_limit(0), 1);
  EXPECT_EQ(search_depth_limit(7), 7);
  EXPECT_EQ(search_depth_limit(200), 200);
  EXPECT_EQ(search_depth_limit(INT_MAX), 200);
}

TEST(clock, counts_centiseconds_forward_from_a_small_base) {
  const int a = GetTime();
  const int b = GetTime();
  EXPECT_GE(a, 0);
  EXPECT_GE(b, a);
  EXPECT_LT(b - a, 100);
}

// The extension: iteration 4 or later, room below the cap, a drop of at least
// EXTEND_TIME_SCORE, no test suite, and a quarter of the target used.
TEST(time_extension, doubles_the_target_up_to_the_cap_on_a_falling_score) {
  struct ext_case {
    int max_ply, limit, max_limit, score, test_mode, pondering, used;
    int new_limit, new_doublings;
  } cases[] = {
      {4, 100, 400, 50 - EXTEND_TIME_SCORE, 0, 0, 30, 200, 0},
      {4, 100, 150, 50 - EXTEND_TIME_SCORE, 0, 0, 30, 150, 0},
      {4, 100, 400, 50 - EXTEND_TIME_SCORE + 1, 0, 0, 30, 100, 0},
      {3, 100, 400, -900, 0, 0, 30, 100, 0},
      {4, 400, 400, -900, 0, 0, 200, 400, 0},
      {4, 100, 400, -900, 1, 0, 30, 100, 0},
      {4, 100, 400, -900, 0, 0, 0, 100, 0},
      {4, 1, 400, -900, 0, 1, 30, 1, 1},
  };
  for (const ext_case& c : cases) {
    SCOPED_TRACE(c.score);
    tree_search& t = game.ts;
    t.max_ply = c.max_ply;
    t.limit = c.limit;
    t.max_limit = c.max_limit;
    t.last_score = 50;
    t.test_mode = c.test_mode;
    t.pondering = c.pondering;
    t.doublings = 0;
    t.start_time = GetTime() - c.used;
    extend_search_time(&t, c.score);
    EXPECT_EQ(t.limit, c.new_limit);
    EXPECT_EQ(t.doublings, c.new_doublings);
  }
  tree_search& t = game.ts;
  t.pondering = 1;
  t.doublings = 0;
  for (int i = 0; i < 4; i++) extend_search_time(&t, -900);
  EXPECT_EQ(t.doublings, 2);
  t.pondering = 0;
  t.test_mode = 0;
}

// inter() by mode and by what waits: buffered characters (line ends not counted) or only data
// on the descriptor that the buffer has not taken in yet.
TEST(input_poll, stops_only_for_waiting_input_in_the_watching_modes) {
  struct poll_case {
    const char* input;
    bool take_word;  // read one word first, so the rest is in our buffer
    int pondering, analysis, xb, test_flag;
    int expect;
  } cases[] = {
      {"go\nnext\n", true, 0, 0, 0, 0, 0},    // nobody watches
      {"go\nnext\n", true, 0, 0, 1, 0, 1},    // xboard, a word buffered
      {"go\n", true, 0, 0, 1, 0, 0},          // xboard, only the line end left
      {"go\r\n", true, 0, 0, 1, 0, 0},        // CRLF leaves no waiting input
      {"go\n?\n", true, 0, 0, 1, 0, 1},       // a one-letter command does
      {"go\nnext\n", true, 0, 0, 0, 1, 1},    // the move maker's test
      {"next\n", false, 0, 0, 1, 0, 0},       // xboard: unbuffered data does not count
      {"next\n", false, 0, 0, 0, 1, 0},       // nor for the move maker
      {"next\n", false, 1, 0, 0, 0, 1},       // pondering: readable descriptor counts
      {"next\n", false, 0, 1, 0, 0, 1},       // analysing too
      {"", false, 1, 0, 0, 0, 1},             // end of input stops a ponder search
  };
  tree_search& t = game.ts;
  for (const poll_case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + (c.take_word ? " (word taken)" : ""));
    stdin_feed feed(c.input);
    if (c.take_word) {
      char word[16];
      ASSERT_EQ(input_word(word, sizeof word), INPUT_OK);
    }
    t.pondering = c.pondering;
    t.analysis_mode = c.analysis;
    xboard = c.xb;
    input_test = c.test_flag;
    EXPECT_EQ(inter(&t), c.expect);
    EXPECT_EQ(inter(), c.expect);
  }
  t.pondering = t.analysis_mode = 0;
  xboard = input_test = 0;
}

}  // namespace
