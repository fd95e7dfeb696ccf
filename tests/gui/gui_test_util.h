// The global game set up afresh for each test, and moves played on it as the window plays them.
#ifndef CORVANE_TESTS_GUI_TEST_UTIL_H
#define CORVANE_TESTS_GUI_TEST_UTIL_H

#include <gtest/gtest.h>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/settings.h"

class gui_game : public testing::Test {
 protected:
  void SetUp() override {
    static bool tables = false;
    if (!tables) {
      gen_check_table();
      tables = true;
    }
    xboard = 1;  // no board diagrams from takeback
    game.ts.pondering = game.ts.ponder_done = 0;
    game.ts.ponder_move = move();
    for (auto& row : game.ts.pc)
      for (auto& m : row) m = move();
    game.book = 0;
    game.base = 5;
    game.inc = 0;
    game.mttc = game.omttc = 0;
    ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
  }
  void TearDown() override { xboard = 0; }

  // Plays text for the side to move as the human's move.
  static void play(const char* text) {
    game.best = game.pos.parse_move(text, &game.ts);
    ASSERT_TRUE(game.best) << text;
    game.p_side = game.pos.wtm;
    ASSERT_EQ(make_move(), 1) << text;
    game.half_move++;
  }
  static void play_all(std::initializer_list<const char*> moves) {
    for (const char* m : moves) play(m);
  }
};

#endif
