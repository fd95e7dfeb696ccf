// Whole searches: mates found with a mate score, positions without a move, determinism, the
// repetition walk at the start of the key history, the depth limit, the book count and the
// ponder cycle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../control/stdin_feed.h"
#include "control/logs.h"
#include "search/tb_probe.h"
#include "search_fixture.h"
#include "tbkit/tbkit.h"

namespace {

// A scratch file or folder, removed with everything in it when the test ends, also when it fails.
struct scratch_path {
  std::string path;
  ~scratch_path() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct mate_case {
  const char* fen;
  int moves;                  // mate in this many moves of the side to move
  std::set<std::string> best; // every first move that mates that fast
};

const mate_case MATES[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, {"a1a8"}},
    {"6K1/8/6k1/8/8/8/8/r7 b - -", 1, {"a1a8"}},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -", 1, {"d8h4"}},
    {"6rk/6pp/8/6N1/8/8/8/7K w - -", 1, {"g5f7"}},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -", 1, {"f3f7"}},
    {"1k6/ppp5/8/8/8/8/8/K2R3R w - -", 1, {"d1d8", "h1h8"}},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -", 2, {"d5f6"}},
    {"k7/8/2K5/8/8/8/8/2R5 w - -", 2, {"c6c7"}},
    {"5k2/8/5K2/8/8/8/8/4R3 w - -", 2, {"f6g6"}},
    {"4r3/8/8/8/8/5k2/8/5K2 b - -", 2, {"f3g3"}},
    {"r1b1k1nr/p2p1ppp/n2B4/1p1NPN1P/6P1/3P1Q2/P1P1K3/q5b1 w kq -", 3, {"f5g7"}},
    {"6k1/6pp/8/8/8/8/6PP/2Q1R1K1 w - -", 3, {"c1c8", "c1c4"}},
};

TEST(search, finds_each_mate_with_a_mate_score) {
  for (const mate_case& c : MATES) {
    SCOPED_TRACE(c.fen);
    ASSERT_TRUE(set_fen(c.fen));
    const move m = search_current(2 * c.moves + 2);
    EXPECT_EQ(c.best.count(coord(m)), 1u) << coord(m);
    EXPECT_GE(game.ts.last_score, MATE_THRESHOLD);
    EXPECT_LE(game.ts.last_score, MATE);
    if (c.moves == 1) {
      position after = game.pos;
      ASSERT_TRUE(after.exec_move(m, 0));
      EXPECT_EQ(after.in_check_mate(), 1);
    }
  }
}

TEST(search, returns_no_move_at_once_without_a_legal_move) {
  const char* const ends[] = {
      "7k/5Q2/6K1/8/8/8/8/8 b - -",   // stalemate
      "R5k1/5ppp/8/8/8/8/8/6K1 b - -", // checkmate
  };
  for (const char* fen : ends) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(set_fen(fen));
    EXPECT_NE(game.pos.in_check_mate(), 0);
    EXPECT_TRUE(search_current(200).is_null());
    EXPECT_EQ(game.ts.nodes, 0u);
    EXPECT_TRUE(game.ts.pc[0][0].is_null());
  }
}

TEST(search, ponder_search_on_a_reply_that_mates_returns_no_move) {
  ASSERT_TRUE(set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  fresh_search_state(200);
  game.ts.pc[0][1] = find_move(game.pos, "a1a8");
  ASSERT_FALSE(game.ts.pc[0][1].is_null());
  game.ts.pondering = 1;
  const move m = game.ts.search(game.pos, 1, game.half_move + 1, &game);
  game.ts.pondering = 0;
  EXPECT_TRUE(m.is_null());
  EXPECT_TRUE(game.ts.pc[0][0].is_null());
}

TEST(search, fixed_depth_search_repeats_move_score_and_nodes) {
  ASSERT_TRUE(set_fen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -"));
  const move first = search_current(6);
  const int score = game.ts.last_score;
  const uint64_t nodes = game.ts.nodes;
  EXPECT_FALSE(first.is_null());
  EXPECT_GT(nodes, 1000u);
  for (int run = 0; run < 2; run++) {
    ASSERT_TRUE(set_fen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -"));
    EXPECT_EQ(search_current(6), first);
    EXPECT_EQ(game.ts.last_score, score);
    EXPECT_EQ(game.ts.nodes, nodes);
  }
}

// A cut-off by the transposition table inside the principal variation used to leave the line at
// its root move (from the start position at depths 5 and 6, say), with no reply to ponder on. The
// line is now continued from the table after each iteration: every fixed-depth search brings
// back at least the reply, and the whole line is legal.
TEST(search, every_iteration_leaves_a_legal_line_with_a_reply) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
      "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - -",
  };
  for (const char* fen : fens) {
    for (int depth = 4; depth <= 8; depth++) {
      SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth));
      ASSERT_TRUE(set_fen(fen));
      search_current(depth);
      EXPECT_FALSE(game.ts.pc[0][1].is_null());
      position p = game.pos;
      for (int k = 0; !game.ts.pc[0][k].is_null(); k++) {
        ASSERT_FALSE(find_move(p, coord(game.ts.pc[0][k])).is_null()) << k;
        p.exec_move(game.ts.pc[0][k], 0);
      }
    }
  }
}

// A search whose root half-move number is smaller than the fifty-move count (the book editor
// searches with T = 0) walks the key history down to its first entry and no further. The words
// just below the history are filled with the key the mating move leads to: a walk that read them
// would take the mate for a repetition.
TEST(search, repetition_walk_stops_at_the_first_history_entry) {
  static_assert(offsetof(game_rec, hash_history) ==
                    offsetof(game_rec, move_history) + sizeof(game.move_history),
                "the key history follows the move history");
  ASSERT_TRUE(set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  game.pos.fifty = 20;
  const move mate = find_move(game.pos, "a1a8");
  position after = game.pos;
  ASSERT_TRUE(after.exec_move(mate, 0));
  unsigned char* below = reinterpret_cast<unsigned char*>(&game.move_history[0]) +
                         sizeof(game.move_history);
  for (int j = 1; j <= 8; j++) std::memcpy(below - 8 * j, &after.hcode, 8);
  fresh_search_state(4);
  const move m = game.ts.search(game.pos, 100000000, 1, &game);
  for (int j = MAX_GAME - 16; j < MAX_GAME; j++) game.move_history[j] = move();
  EXPECT_EQ(coord(m), "a1a8");
  EXPECT_GE(game.ts.last_score, MATE_THRESHOLD);
}

// A set-up may carry a fifty-move count of its own, which reaches back past the set-up's place in
// the key history. The entries there belong to no game (here: the key the mating move leads to,
// as an earlier game may have left it): the walk stops at the set-up and the mate is seen.
TEST(search, repetition_walk_stops_at_the_set_up) {
  ASSERT_EQ(game.setboard("6k1/5ppp/8/8/8/8/8/R5K1", 'w', "-", "-", "20", "40"), 1);
  ASSERT_EQ(game.half_move, 79);
  position after = game.pos;
  ASSERT_TRUE(after.exec_move(find_move(game.pos, "a1a8"), 0));
  for (int i = 0; i < game.half_move - 1; i++) game.hash_history[i] = after.hcode;
  const move m = search_current(4);
  for (int i = 0; i < game.half_move - 1; i++) game.hash_history[i] = 0;
  EXPECT_EQ(coord(m), "a1a8");
  EXPECT_GE(game.ts.last_score, MATE_THRESHOLD);
}

TEST(search, depth_limit_is_clamped_so_every_search_searches) {
  ASSERT_TRUE(set_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"));
  for (int sd : {0, -5}) {
    SCOPED_TRACE(sd);
    const move m = search_current(sd);
    EXPECT_FALSE(m.is_null());
    EXPECT_EQ(game.ts.last_depth, 1);
  }
  ASSERT_TRUE(set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  EXPECT_EQ(coord(search_current(2147483647)), "a1a8");
  EXPECT_EQ(game.ts.last_depth, 3);
}

TEST(search, third_search_without_a_book_move_switches_the_book_off) {
  ASSERT_TRUE(set_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"));
  fresh_search_state(1);
  game.book = 1;
  for (int n = 1; n <= 3; n++) {
    game.ts.search(game.pos, 100000000, game.half_move, &game);
    EXPECT_EQ(game.ts.book_misses, n);
    EXPECT_EQ(game.book, n < 3 ? 1 : 0);
  }
}

// Descriptor 0 becomes an empty pipe that stays open, so a ponder search runs to its depth
// limit instead of stopping on input.
class quiet_stdin {
 public:
  quiet_stdin() {
    saved_ = dup(0);
    if (pipe(fds_) == 0) dup2(fds_[0], 0);
  }
  ~quiet_stdin() {
    dup2(saved_, 0);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }

 private:
  int saved_ = -1;
  int fds_[2] = {-1, -1};
};

TEST(search, ponder_hit_returns_the_pondered_move_only_for_the_pondered_position) {
  quiet_stdin quiet;
  // The engine plays Black; the human (White) is to move and is predicted to play d2d4.
  const char* fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -";
  ASSERT_TRUE(set_fen(fen));
  position black_to_move = game.pos;
  const move nc6 = find_move(black_to_move, "b8c6");
  position human_to_move = black_to_move;
  ASSERT_TRUE(human_to_move.exec_move(nc6, 0));
  const move d4 = find_move(human_to_move, "d2d4");
  ASSERT_FALSE(d4.is_null());

  char path[] = "/tmp/corvane_ponder_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const scratch_path log_file{path};
  fresh_search_state(4);
  logfile.open(path, std::ios::out | std::ios::trunc);
  logging = 1;
  post = 1;
  game.ts.pc[0][1] = d4;
  game.ts.pondering = 1;
  const std::string shown =
      capture_stdout([&] { game.ts.search(human_to_move, 1, 4, &game); });
  game.ts.pondering = 0;
  post = 0;
  EXPECT_EQ(shown.rfind("Hint: d4\n", 0), 0u) << shown;
  ASSERT_EQ(game.ts.ponder_done, 1);
  ASSERT_EQ(game.ts.ponder_move, d4);
  const move pondered = game.ts.pc[0][0];
  ASSERT_FALSE(pondered.is_null());

  // The predicted move is played: the pondered move comes back without a search.
  position hit = human_to_move;
  ASSERT_TRUE(hit.exec_move(d4, 0));
  EXPECT_EQ(game.ts.search(hit, 0, 4, &game), pondered);
  EXPECT_EQ(game.ts.nodes, 0u);
  logging = 0;
  close_log();
  std::ifstream in(path);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  char san[16] = {};
  hit.print_move(pondered, san, &game.ts);
  EXPECT_NE(log.find("***** Ponder Move: d4 *****\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n***** Pondering ended ***** Time: "), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("\nGuessed Last Move! Returning: ") + san + "\n"),
            std::string::npos)
      << log;

  // The same move after a new set-up (another position) is no ponder hit.
  game.ts.ponder_done = 1;
  game.ts.pc[0][0] = pondered;
  ASSERT_TRUE(set_fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"));
  position other = game.pos;
  ASSERT_TRUE(other.exec_move(find_move(other, "d2d4"), 0));
  ASSERT_EQ(other.last, d4);
  const move m = game.ts.search(other, 0, 3, &game);
  EXPECT_GT(game.ts.nodes, 0u);
  position check = other;
  EXPECT_TRUE(check.exec_move(m, 0));
}

}  // namespace

namespace {

// With a target of 0 the first poll of iteration 4 or later stops the search; iterations 1 to
// 3 always finish, and the move found so far is played.
TEST(search, stops_on_time_after_the_third_iteration) {
  ASSERT_TRUE(set_fen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ -"));
  fresh_search_state(200);
  const move m = game.ts.search(game.pos, 0, game.half_move, &game);
  EXPECT_GE(game.ts.last_depth, 3);
  EXPECT_LT(game.ts.last_depth, 30);
  position after = game.pos;
  EXPECT_TRUE(after.exec_move(m, 0));
}

// Waiting input ends a ponder search (it has no time limit) at its next poll; under xboard the
// engine's own search is not cut short by input the buffer has not taken in yet.
TEST(search, input_ends_a_ponder_search_but_not_the_engines_own_xboard_search) {
  ASSERT_TRUE(set_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"));
  {
    stdin_feed feed("usermove d2d4\n");
    fresh_search_state(200);
    game.ts.pc[0][1] = find_move(game.pos, "f1b5");
    game.ts.pondering = 1;
    game.ts.search(game.pos, 1, game.half_move + 1, &game);
    game.ts.pondering = 0;
    EXPECT_EQ(game.ts.ponder_done, 1);
    EXPECT_LT(game.ts.max_ply, 30);
  }
  {
    stdin_feed feed("usermove d2d4\n");
    fresh_search_state(5);
    xboard = 1;
    game.ts.search(game.pos, 100000000, game.half_move, &game);
    xboard = 0;
    EXPECT_EQ(game.ts.last_depth, 5);
  }
}

}  // namespace

namespace {

// With the three-men tables registered, a won ending is played by a move that shortens the mate
// (the root guard lets exactly those through), and the search ends with a mate score.
TEST(search, tablebase_win_is_played_by_a_move_that_shortens_the_mate) {
  char dir[] = "/tmp/corvane_tb_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const scratch_path tables{dir};
  const std::string marker = std::string(dir) + "/" + TB_MARKER;
  std::ofstream(marker) << "";
  EGTB = IInitializeTb(dir);
  ASSERT_EQ(EGTB, 3);
  const char* const wins[] = {"8/8/8/4k3/8/8/8/K6Q w - -", "8/8/3k4/8/8/8/2R5/3K4 w - -",
                              "k7/8/8/8/8/8/6q1/4K3 b - -"};
  for (const char* fen : wins) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(set_fen(fen));
    const move m = search_current(6);
    EXPECT_GT(game.ts.egtb_hits, 0u);
    EXPECT_GE(game.ts.last_score, MATE_THRESHOLD);
    const int root = probe_tb(&game.pos, 0);
    position after = game.pos;
    ASSERT_TRUE(after.exec_move(m, 0));
    EXPECT_EQ(-probe_tb(&after, 1), root + 1) << coord(m);
  }
  ASSERT_TRUE(set_fen("8/8/3k4/8/8/8/8/3K4 w - -"));
  EXPECT_FALSE(search_current(6).is_null());
  EXPECT_EQ(game.ts.last_score, 0);
  EGTB = 0;
}

}  // namespace
