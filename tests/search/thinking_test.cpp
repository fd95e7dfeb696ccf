// Thinking lines on the console and under xboard, the same lines in the log, and the test-suite
// solve time, with the exact texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/logs.h"
#include "search_fixture.h"

namespace {

// Blanks a 78-column console line and puts the cursor back in column 0, so the next text
// overwrites what stood there.
const std::string ERASE = "\r" + std::string(78, ' ') + "\r";

// Sets the root from fen and the root line from moves in coordinates; max_ply 3, 1234 nodes,
// and a start time of now. The open console line (shown_move) stays as it was.
void set_line(const char* fen, const std::vector<std::string>& moves) {
  // No search runs in most of these tests, so the root node, the line and the counters that the
  // display reads are filled in by hand. A failed ASSERT in here returns from set_line only, and
  // the calling test goes on.
  tree_search& t = game.ts;
  const move shown = t.shown_move;
  ASSERT_TRUE(set_fen(fen));
  t.shown_move = shown;
  t.node[0].pos = game.pos;
  // p advances with the line, because find_move looks each move up among the legal moves of the
  // position it is played in.
  position p = game.pos;
  size_t i = 0;
  for (; i < moves.size(); i++) {
    const move m = find_move(p, moves[i]);
    ASSERT_FALSE(m.is_null()) << moves[i];
    t.pc[0][i] = m;
    ASSERT_TRUE(p.exec_move(m, 0));
  }
  // The null move ends the line and hides entries left over from a longer one; i is declared
  // outside the loop to reach this slot.
  t.pc[0][i] = move();
  t.max_ply = 3;
  t.nodes = 1234;
  t.fail_state = 0;
  // With the clock starting now, the time column reads 0 in the expected console texts.
  t.start_time = GetTime();
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";

class thinking : public ::testing::Test {
 protected:
  void SetUp() override {
    // This call sets post to 0, so post is switched on after it.
    fresh_search_state(200);
    post = 1;
  }
  // The game is global, so modes set by one test are undone here, also after a failed ASSERT; a
  // leftover shown_move would count as an open line in the next test.
  void TearDown() override {
    post = 0;
    xboard = 0;
    game.ts.analysis_mode = 0;
    game.ts.test_mode = 0;
    game.ts.shown_move = move();
  }
};

TEST_F(thinking, console_score_texts) {
  // Scores are in hundredths: 25 prints as 0.25. The cases sit on both sides of the switch to mate
  // text: 4999999 is still a number, 5000000 is MATE+.
  struct score_case {
    int score;
    const char* text;
  } cases[] = {
      {25, "  3.   0.25 "},         {-130, "  3.  -1.30 "},
      {4999999, "  3.  49999.99 "}, {5000000, "  3.  MATE+ "},
      {-5000000, "  3.  MATE- "},   {9999990, "  3.  MATE+ "},
  };
  for (const score_case& c : cases) {
    SCOPED_TRACE(c.score);
    set_line(START, {"e2e4", "e7e5"});
    game.ts.shown_move = move();
    const std::string out = capture_stdout([&] { game.ts.search_display(c.score); });
    EXPECT_EQ(out, ERASE + c.text + "    0     1234   1. e4 e5");
  }
}

TEST_F(thinking, console_replaces_the_open_line_while_the_best_move_stays) {
  // The first display writes no line end, so its line stays open and shown_move remembers e2e4.
  // The second finds the same best move and erases the line before writing it again.
  set_line(START, {"e2e4", "e7e5", "g1f3"});
  std::string out = capture_stdout([] { game.ts.search_display(20); });
  EXPECT_EQ(out, ERASE + "  3.   0.20     0     1234   1. e4 e5 2. Nf3");
  EXPECT_EQ(coord(game.ts.shown_move), "e2e4");

  out = capture_stdout([] { game.ts.search_display(31); });
  EXPECT_EQ(out, ERASE + "  3.   0.31     0     1234   1. e4 e5 2. Nf3");

  // Another best move: the open line stays, the new one is written below it and ended.
  set_line(START, {"d2d4", "d7d5"});
  // set_line kept shown_move at e2e4 while the root line now starts with d2d4. The leading line
  // end closes the old line, the trailing one closes the new, and no line is open afterwards.
  out = capture_stdout([] { game.ts.search_display(40); });
  EXPECT_EQ(out, "\n  3.   0.40     0     1234   1. d4 d5\n");
  EXPECT_TRUE(game.ts.shown_move.is_null());
}

TEST_F(thinking, console_cuts_long_lines_outside_analysis) {
  const std::vector<std::string> line = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"};
  set_line(START, line);
  std::string out = capture_stdout([] { game.ts.search_display(10); });
  // Only the first four of the six half-moves are written; the dots stand for the rest.
  EXPECT_EQ(out, ERASE + "  3.   0.10     0     1234   1. e4 e5 2. Nf3 Nc6 ... ");

  set_line(START, line);
  game.ts.analysis_mode = 1;
  // The call above left e2e4 open. Without this reset the analysis output would start with a line
  // end instead of the erase sequence.
  game.ts.shown_move = move();
  out = capture_stdout([] { game.ts.search_display(10); });
  EXPECT_EQ(out, ERASE + "  3.   0.10     0     1234   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6");
  // In analysis mode an open line is never replaced, not even by the same move.
  out = capture_stdout([] { game.ts.search_display(12); });
  EXPECT_EQ(out, "\n  3.   0.12     0     1234   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n");
}

TEST_F(thinking, black_to_move_starts_with_an_ellipsis) {
  set_line(AFTER_E4, {"e7e5", "g1f3", "b8c6"});
  const std::string out = capture_stdout([] { game.ts.search_display(-15); });
  EXPECT_EQ(out, ERASE + "  3.  -0.15     0     1234   1. ... e5 2. Nf3 Nc6");
}

TEST_F(thinking, console_fail_high_marks) {
  set_line(START, {"e2e4", "e7e5"});
  capture_stdout([] { game.ts.search_display(20); });
  // set_line clears fail_state, so it has to be set after it. With the best move unchanged, only
  // the mark is appended and the line stays open.
  game.ts.fail_state = 1;
  std::string out = capture_stdout([] { game.ts.search_display(60); });
  EXPECT_EQ(out, " <++> ");
  EXPECT_EQ(coord(game.ts.shown_move), "e2e4");

  set_line(START, {"d2d4"});
  game.ts.fail_state = 1;
  out = capture_stdout([] { game.ts.search_display(60); });
  // A fail high on another move gets a line of its own, with ++ in place of the score.
  EXPECT_EQ(out, "\n  3.   ++       0     1234   1. d4\n");
  EXPECT_TRUE(game.ts.shown_move.is_null());
}

TEST_F(thinking, xboard_lines_carry_centipawns_centiseconds_and_the_whole_line) {
  xboard = 1;
  struct xb_case {
    int score;
    // Mate scores stay plain numbers here. 9999990 is wider than the score column, so the head is
    // 14 characters instead of 12 and offsets are taken from its size.
    const char* head;
  } cases[] = {{25, "   3     25 "}, {-130, "   3   -130 "}, {9999990, "   3  9999990 "}};
  const std::vector<std::string> line = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"};
  for (const xb_case& c : cases) {
    SCOPED_TRACE(c.score);
    set_line(START, line);
    const std::string out = capture_stdout([&] { game.ts.search_display(c.score); });
    const std::string head = c.head;
    // Guards the substr calls below, which throw when the start lies past the end of the text.
    ASSERT_GT(out.size(), head.size() + 8);
    EXPECT_EQ(out.substr(0, head.size()), head);
    // The elapsed time varies from run to run, so it is only parsed and checked for sign; the -1
    // makes a failed parse fail that check too.
    int cs = -1;
    EXPECT_EQ(std::sscanf(out.c_str() + head.size(), "%7d", &cs), 1);
    EXPECT_GE(cs, 0);
    EXPECT_EQ(out.substr(head.size() + 7), "   1234  1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n");
    EXPECT_TRUE(game.ts.shown_move.is_null());
  }
  set_line(START, line);
  game.ts.fail_state = 1;
  EXPECT_EQ(capture_stdout([] { game.ts.search_display(50); }), "++\n");
}

TEST_F(thinking, an_illegal_move_ends_the_line) {
  set_line(START, {"e2e4", "e7e5"});
  // This overwrites the null move that set_line put at index 2, so the line needs a new end at
  // index 4. The entry between them would give a display that ran on something more to print.
  game.ts.pc[0][2] = move(E1, 60, 0);  // a king jump, illegal here
  game.ts.pc[0][3] = game.ts.pc[0][0];
  game.ts.pc[0][4] = move();
  const std::string out = capture_stdout([] { game.ts.search_display(20); });
  EXPECT_EQ(out, ERASE + "  3.   0.20     0     1234   1. e4 e5");
}

TEST_F(thinking, test_suite_solve_time_follows_the_shown_move) {
  tree_search& t = game.ts;
  t.test_mode = 1;
  t.bmcount = 1;
  set_line(START, {"e2e4"});
  t.bmoves[0] = t.pc[0][0];
  std::snprintf(t.h3, sizeof t.h3, "bm");
  // Starting from -1, the value for unsolved, shows that the display itself set the time.
  t.soltime = -1;
  capture_stdout([] { game.ts.search_display(33); });
  EXPECT_GE(t.soltime, 0.0f);
  EXPECT_EQ(t.best_score, 33);

  // With "am" the listed move is the one to avoid: showing e2e4 takes the solve time back to -1,
  // and changing to d2d4 sets it again.
  std::snprintf(t.h3, sizeof t.h3, "am");
  capture_stdout([] { game.ts.search_display(34); });
  EXPECT_EQ(t.soltime, -1.0f);
  set_line(START, {"d2d4"});
  capture_stdout([] { game.ts.search_display(35); });
  EXPECT_GE(t.soltime, 0.0f);
  EXPECT_EQ(t.best_score, 35);

  // With no listed moves nothing counts as solved, even though "am" is still set and d2d4 is
  // shown.
  t.bmcount = 0;
  capture_stdout([] { game.ts.search_display(36); });
  EXPECT_EQ(t.soltime, -1.0f);
}

// Returns the bytes unchanged, or an empty string when the file cannot be opened.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A log file of the search in a fresh temporary file, with logging on while it lives; text()
// ends the logging and returns what was written. The file is removed at the end.
struct temp_log {
  // mkstemp replaces the X characters in place, so this is a writable array and not a string
  // literal.
  char path[32] = "/tmp/corvane_log_XXXXXX";
  bool ok = false;

  temp_log() {
    const int fd = mkstemp(path);
    if (fd < 0) return;
    close(fd);
    logfile.open(path, std::ios::out | std::ios::trunc);
    logging = 1;
    ok = true;
  }
  ~temp_log() {
    // The log is ended before its file is removed; ok keeps a path that mkstemp never created from
    // being removed.
    stop();
    if (ok) std::remove(path);
  }
  void stop() {
    // The logging flag makes a second call harmless: after text() the destructor finds it 0 and
    // does not close the log again.
    if (!logging) return;
    logging = 0;
    close_log();
  }
  std::string text() {
    // Logging ends before the read, as text still in the stream's buffer would be missing from the
    // file.
    stop();
    return read_file(path);
  }
};

TEST_F(thinking, log_lines_are_never_cut_and_mark_fail_highs) {
  temp_log log;
  ASSERT_TRUE(log.ok);
  set_line(AFTER_E4, {"e7e5", "g1f3", "b8c6", "f1b5", "a7a6"});
  // The line has five half-moves, one more than the console shows before it cuts, and is written
  // whole each time. A fail high replaces the score with ++, and MATE - 3 shows as MATE+.
  capture_stdout([] {
    game.ts.log_search(-15);
    game.ts.fail_state = 1;
    game.ts.log_search(40);
    game.ts.fail_state = 0;
    game.ts.log_search(MATE - 3);
  });
  EXPECT_EQ(log.text(),
            "  3.  -0.15     0     1234   1. ... e5 2. Nf3 Nc6 3. Bb5 a6\n"
            "  3.   ++       0     1234   1. ... e5 2. Nf3 Nc6 3. Bb5 a6\n"
            "  3.  MATE+     0     1234   1. ... e5 2. Nf3 Nc6 3. Bb5 a6\n");
}

TEST_F(thinking, search_log_shows_the_position_target_statistics_and_move) {
  ASSERT_TRUE(set_fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQq d6"));
  // This sets logging to 0, so it must come before temp_log, which turns logging on.
  fresh_search_state(2);
  post = 0;
  temp_log file;
  ASSERT_TRUE(file.ok);
  // Black's clock is printed first and without its fraction: 1234.5 and 300 give (1234 300).
  game.timeleft[BLACK] = 1234.5f;
  game.timeleft[WHITE] = 300.0f;
  game.ts.search(game.pos, 100, game.half_move, &game);
  const std::string log = file.text();
  const std::string dashes(63, '-');
  // rfind from position 0 that returns 0 means the log begins with exactly this text.
  EXPECT_EQ(log.rfind(dashes + "\nStarting search on position:\n"
                               "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQq d6\n"
                               "Target search time: 100, max 300, timeleft (1234 300)\n"
                               "Starting depth: 1\n",
                      0),
            0u)
      << log;
  // The figures depend on the search, so only the labels are looked for, each at the start of a
  // line.
  EXPECT_NE(log.find("\nnodes = "), std::string::npos);
  EXPECT_NE(log.find("\nhash hits = "), std::string::npos);
  EXPECT_NE(log.find("\nnode_rate = "), std::string::npos);
  EXPECT_NE(log.find("\negtb_probes = "), std::string::npos);
  EXPECT_NE(log.find("\nReturn move from search: "), std::string::npos);
  // The last 64 characters are the 63 dashes and their line end.
  EXPECT_EQ(log.substr(log.size() - 64), dashes + "\n");
}

// The rates are taken in single precision and truncated: 123456 nodes in 3 s show as 41151 per
// second, and 29 first-move cut-offs of 100 as 28 percent.
TEST_F(thinking, statistics_lines_on_the_console_and_in_the_log) {
  tree_search& t = game.ts;
  // The counters all differ, so two fields printed in each other's place would show up.
  t.nodes = 123456;
  t.hash_moves = 11;
  t.qnodes = 65432;
  t.evals = 7777;
  t.hash_hits = 12;
  t.pawn_hash_hits = 13;
  t.score_hash_hits = 14;
  t.null_cuts = 15;
  t.exten = 16;
  t.qchecks = 17;
  t.int_iter = 18;
  t.egtb_probes = 19;
  t.egtb_hits = 20;
  t.fail_high = 100;
  t.fail_high_first = 29;
  const std::string console = capture_stdout([] { search_statistics(&game.ts, 300); });
  EXPECT_EQ(console,
            "\nnodes = 123456 hash moves = 11 qnodes = 65432 evals = 7777\n"
            "hash hits = 12 pawn hash hits = 13 score hash hits = 14\n"
            "node_rate = 41151 null cuts = 15 exten = 16 qchecks = 17\n"
            "int_iter = 18 egtb_probes = 19 egtb_hits = 20 fail_high(%) = 28\n");

  // Under xboard the statistics stay off the console even with post on.
  xboard = 1;
  EXPECT_EQ(capture_stdout([] { search_statistics(&game.ts, 300); }), "");
  xboard = 0;
  post = 0;

  temp_log log;
  ASSERT_TRUE(log.ok);
  // A time of 0 counts as one centisecond, which avoids a division by zero: 123456 nodes give a
  // rate of 12345600.
  search_statistics(&game.ts, 0);
  EXPECT_EQ(log.text(),
            "nodes = 123456, qnodes = 65432, evals = 7777, hash moves = 11\n"
            "hash hits = 12, pawn hash hits = 13, score hash hits = 14\n"
            "node_rate = 12345600, null_cuts = 15, exten = 16, qchecks = 17, int_iter = 18\n"
            "egtb_probes = 19, egtb_hits = 20, fail_high(pct) = 28\n");
}

}  // namespace
