#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/settings.h"
#include "control/xboard.h"
#include "search/hash.h"
#include "stdin_feed.h"

namespace {

// Puts the game, the mode and the pondering switch back after each test.
class move_maker : public ::testing::Test {
 protected:
  // The tables a search needs, as start-up makes them.
  static void SetUpTestSuite() {
    gen_check_table();
    if (!hash_table) set_hash_size(16);
  }
  void TearDown() override {
    xboard = 0;
    ponder_flag = 1;
    ics = 0;
    game.mttc = game.omttc = 0;
    game.inc = 0;
    game.ts.max_depth = MAX_PLY;
    game.ts.max_time = 3600000;
    game.base = 5.0f;
    game.force = 0;
    command_parse = 0;
    position_set_up(1);
    game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  }
  // Plays text as the human's move and returns what was printed.
  static std::string human_move(const char* text, int* played) {
    game.p_side = game.pos.wtm;
    game.best = game.pos.parse_move(text, &game.ts);
    testing::internal::CaptureStdout();
    *played = make_move();
    if (*played) game.half_move++;
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(move_maker, time_target_follows_the_time_control) {
  // Under an interface 5 cs per move to the control (or per assumed move, 40 or 30, without one)
  // plus one are kept back from the clock for the interface's lag, unless the increment pays it.
  struct target_case { int xb; int ponder; int mttc; float inc; float clock; int target; };
  const target_case cases[] = {
      {0, 1, 0, 0, 500.0f, 500},         // console without moves per control: the whole clock
      {0, 0, 0, 0, 30000.0f, 30000},
      {0, 1, 40, 0, 30000.0f, 1000},     // the console keeps no reserve
      {1, 1, 40, 0, 30000.0f, 993},      // level 40 5 0, 40 moves to go: (clock - 205) / 30
      {1, 1, 9, 0, 30000.0f, 2995},      // 9 moves to go: (clock - 50) / 10
      {1, 1, 1, 0, 30000.0f, 14995},     // never more than half the clock left after the reserve
      {1, 0, 0, 0, 6000.0f, 144},        // incremental, no pondering: (clock - 205) / 40
      {1, 0, 0, 0.1f, 6000.0f, 150},     // an increment of 10 cs pays the lag: clock / 40
      {1, 0, 0, 0.02f, 6000.0f, 146},    // 2 cs of it: (clock - 3 * 41) / 40
      {1, 1, 10, 0, 100.0f, 4},          // a short clock: (100 - 55) / 11
      {1, 1, 10, 0, 40.0f, 1},           // less than the reserve: the shortest search
      {1, 1, 40, 0, 0.0f, 1},
  };
  for (const target_case& c : cases) {
    SCOPED_TRACE(c.clock);
    SCOPED_TRACE(c.mttc);
    xboard = c.xb;
    ponder_flag = c.ponder;
    game.mttc = c.mttc;
    game.inc = c.inc;
    EXPECT_EQ(time_target(c.clock), c.target);
  }
}

// A clock longer than an int holds (a console control's base added at every control, or an old
// window's base of 360000 minutes) gives the longest search the clock allows, never a wrapped one.
TEST_F(move_maker, a_clock_beyond_an_int_gives_the_longest_target) {
  struct target_case { int xb; int mttc; float inc; float clock; int target; };
  const target_case cases[] = {
      {0, 0, 0, 2.16e9f, INT32_MAX},    // the console's whole clock
      {0, 1, 0, 1.0e10f, INT32_MAX},    // half of it, one move to the control
      {1, 0, 0, 1.0e11f, INT32_MAX},    // a share of an interface's clock
      {1, 0, 3600, 1.0e11f, INT32_MAX},
      {0, 0, 0, 6.0e8f, 600000000},     // the longest base that `level` takes: as it is
  };
  for (const target_case& c : cases) {
    SCOPED_TRACE(c.clock);
    xboard = c.xb;
    game.mttc = c.mttc;
    game.inc = c.inc;
    EXPECT_EQ(time_target(c.clock), c.target);
  }
}

// `st N` is N seconds for each move, whatever the clock and the moves to the control; an
// interface's lag reserve comes off it.
TEST_F(move_maker, st_is_the_time_for_each_move) {
  game.ts.max_time = 10;
  game.mttc = 40;
  EXPECT_EQ(time_target(500.0f), 1000);
  xboard = 1;
  EXPECT_EQ(time_target(500.0f), 995);
  EXPECT_EQ(time_target(60000.0f), 995);
  game.ts.max_time = 3600000;
}

// A 40-moves-in-15-seconds control played to its end under an interface that charges every move
// 10 cs more than the search took (twice the reserve, as on a busy machine): the clock never runs
// out, and each move is searched for at least 1 cs.
TEST_F(move_maker, the_reserve_covers_the_interface_lag_to_the_time_control) {
  xboard = 1;
  game.inc = 0;
  for (int ponder = 0; ponder <= 1; ++ponder) {
    ponder_flag = ponder;
    float clock = 1500.0f;
    for (int to_go = 40; to_go >= 1; --to_go) {
      game.mttc = to_go;
      const int target = time_target(clock);
      EXPECT_GE(target, 1);
      clock -= static_cast<float>(target) + 10.0f;
      ASSERT_GT(clock, 0.0f) << "out of time with " << to_go << " moves to go";
    }
  }
}

// A whole control of 40 moves in 20 s played against an interface that sends `time` and `otim`
// before every move and refills each clock itself after that side's 40th move, as xboard does.
// The engine plays White: the clock it is sent before Black's 40th move already holds the next
// control's time, and it must stay as sent, not gain the base time a second time.
TEST_F(move_maker, an_interface_clock_gains_no_base_time_at_the_control) {
  xboard = 1;
  ponder_flag = 0;
  game.mttc = game.omttc = 40;
  game.base = 20.0f;
  game.timeleft[BLACK] = game.timeleft[WHITE] = 2000.0f;
  game.ts.max_depth = 3;
  game.book = 0;
  position_set_up(1);
  game.p_side = BLACK;
  float white = 2000.0f, black = 2000.0f;  // the interface's clocks
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    set_interface_clock(1, white);
    set_interface_clock(0, black);
    testing::internal::CaptureStdout();
    int played = make_move();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(played, 1) << out;
    game.half_move++;
    white -= 10.0f;
    if (n == 40) white += 2000.0f;

    // Black's reply, chosen by a short search, comes from the interface as the user's move.
    testing::internal::CaptureStdout();
    game.best = game.ts.search(game.pos, 1, game.half_move, &game);
    testing::internal::GetCapturedStdout();
    set_interface_clock(1, white);
    set_interface_clock(0, black);
    testing::internal::CaptureStdout();
    played = make_move();
    out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(played, 1) << out;
    game.half_move++;
    black -= 10.0f;
    if (n == 40) black += 2000.0f;
  }
  // Move 41: the engine counts with the 36 s the interface sent (16 s left and the next 20 s),
  // not 20 s more.
  EXPECT_EQ(game.mttc, 40);
  EXPECT_FLOAT_EQ(white, 3600.0f);
  EXPECT_FLOAT_EQ(game.timeleft[WHITE], white);
  EXPECT_FLOAT_EQ(game.timeleft[BLACK], 1610.0f);  // as sent before Black's 40th move
  EXPECT_EQ(time_target(game.timeleft[WHITE]), time_target(white));

  // Without clocks from an interface the engine refills its own at the control.
  ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
  position_set_up(1);
  game.mttc = 1;
  game.timeleft[BLACK] = game.timeleft[WHITE] = 500.0f;
  int played = 0;
  human_move("e4", &played);
  human_move("e5", &played);
  EXPECT_FLOAT_EQ(game.timeleft[WHITE], 2500.0f);
  EXPECT_FLOAT_EQ(game.timeleft[BLACK], 2500.0f);
}

TEST_F(move_maker, fifty_moves_draw_without_a_check_line) {
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'w', "-", "-"), 1);
  game.pos.fifty = 99;
  int played = 0;
  EXPECT_EQ(human_move("Ra8", &played), "1/2-1/2 {50 moves}\n");
  EXPECT_EQ(played, 1);
  EXPECT_EQ(game.half_move, 2);
  EXPECT_EQ(game.game_over, 1);
  EXPECT_STREQ(game.result_text, "1/2-1/2 {50 moves}");

  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'w', "-", "-"), 1);
  game.pos.fifty = 98;
  ics = 1;
  EXPECT_EQ(human_move("Ra8", &played), "Check!\n");
  EXPECT_EQ(game.game_over, 0);
}

// Moves entered in force mode claim no fifty-move or repetition draw, at the console as under an
// interface: the game stays open and its record goes on. Out of force mode both are claimed.
TEST_F(move_maker, force_mode_claims_no_draw_in_either_mode) {
  const char* const shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"};
  for (int xb = 0; xb <= 1; ++xb) {
    for (int force = 0; force <= 1; ++force) {
      SCOPED_TRACE(std::string(xb ? "xboard" : "console") + (force ? ", force" : ""));
      xboard = xb;
      ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
      game.force = force;
      std::string out;
      int played = 0;
      for (const char* text : shuffle) out += human_move(text, &played);
      EXPECT_EQ(out.find("1/2-1/2") != std::string::npos, force == 0) << out;
      EXPECT_EQ(game.game_over, force == 0 ? 1 : 0);

      ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'w', "-", "-"), 1);
      game.force = force;
      game.pos.fifty = 99;
      out = human_move("Ra7", &played);
      EXPECT_EQ(out.find("1/2-1/2 {50 moves}") != std::string::npos, force == 0) << out;
      EXPECT_EQ(game.game_over, force == 0 ? 1 : 0);
    }
  }
}

TEST_F(move_maker, an_illegal_move_ends_the_game_with_a_whole_line) {
  game.p_side = game.pos.wtm;
  game.best = move(12, 36, MOVE_PAWN);  // e2e5
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_move(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error - please reset\n");
  EXPECT_EQ(game.game_over, 1);
  EXPECT_EQ(game.half_move, 1);
  EXPECT_STREQ(game.result_text, "Error - please reset\n");
}

TEST_F(move_maker, moves_and_keys_are_recorded) {
  int played = 0;
  human_move("e4", &played);
  human_move("e5", &played);
  EXPECT_EQ(game.half_move, 3);
  EXPECT_EQ(game.hash_history[2], game.pos.hcode);
  EXPECT_STREQ(game.lastmove, "e5");
  char san[16];
  game.last_pos.print_move(game.move_history[1], san, &game.ts);
  EXPECT_STREQ(san, "e5");
}

// The engine's move with "result" waiting behind a word already consumed: the game ends and
// nothing is played, printed or counted.
TEST_F(move_maker, result_waiting_after_the_search_ends_the_game_unplayed) {
  stdin_feed in("go result 1-0 {White resigns}\nnew\n");
  char word[60];
  ASSERT_EQ(input_word(word, sizeof word), INPUT_OK);
  xboard = 1;
  game.ts.max_depth = 1;
  game.p_side = game.pos.wtm ^ 1;
  const uint64_t key = game.pos.hcode;
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_move(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(game.game_over, 1);
  EXPECT_EQ(game.pos.hcode, key);
  EXPECT_EQ(game.half_move, 1);
  ASSERT_EQ(input_word(word, sizeof word), INPUT_OK);  // the result's comment was dropped
  EXPECT_STREQ(word, "new");
}

// A word already waiting in response stays there; the move maker does not read over it.
TEST_F(move_maker, a_waiting_word_is_not_overwritten) {
  stdin_feed in("go ponder\n");
  char word[60];
  ASSERT_EQ(input_word(word, sizeof word), INPUT_OK);
  std::snprintf(response, sizeof response, "hint");
  command_parse = 1;
  xboard = 1;
  game.ts.max_depth = 1;
  game.p_side = game.pos.wtm ^ 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_move(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("move ", 0), 0u);
  EXPECT_STREQ(response, "hint");
  EXPECT_EQ(command_parse, 1);
  ASSERT_EQ(input_word(word, sizeof word), INPUT_OK);
  EXPECT_STREQ(word, "ponder");
}

}  // namespace
