// A position the engine cannot search, set up by an interface: pychess stops an analysis by
// setting up an empty board, so such a set-up must not reach the user as an error message
// ("tellusererror"). The engine takes it quietly, never searches it, answers every command that
// would search with one error line, and goes on normally after the next real set-up. Built into
// the tests of both forms, each driving its own program over a pipe, one line at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"

namespace {

const char POSITION[] = "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const char EMPTY_BOARD[] = "setboard 8/8/8/8/8/8/8/8 w - - 0 1";
const char NO_KING[] = "Error (illegal position): each side needs exactly one king\n";

class refused_position : public ::testing::Test {
 protected:
  // The program of this form as pychess starts it: corvane, or corvane-learn with xb.
  void SetUp() override {
    ASSERT_TRUE(engine_.started());
    engine_.send("xboard");
    ASSERT_FALSE(engine_.ask("protover 2", "feature done=1\n").empty());
    synced();
  }

  // Sends ping n and returns all the engine printed before its pong.
  std::string synced() {
    const std::string n = std::to_string(++pings_);
    std::string out = engine_.ask("ping " + n, "pong " + n + "\n", 30);
    EXPECT_FALSE(engine_.failed()) << "no pong " << n << " after: " << engine_.output();
    return out.substr(0, out.size() - std::string("pong " + n + "\n").size());
  }
  // Sends line and returns what the engine printed for it.
  std::string said(const std::string& line) {
    engine_.send(line);
    return synced();
  }
  // Sends line and waits for a thinking line (posting is on while analysing).
  void analyses(const std::string& line) {
    engine_.send(line);
    engine_.expect(" 1 ", 30);  // depth 1 stands at the head of the first thinking line
    EXPECT_FALSE(engine_.failed()) << "no thinking after: " << line << "\n" << engine_.output();
  }

  engine_driver engine_{CORVANE_BINARY,
                        learning_form ? std::vector<std::string>{"xb"} : std::vector<std::string>{}};
  int pings_ = 0;
};

TEST_F(refused_position, pychess_stops_an_analysis_with_an_empty_board_and_starts_another) {
  for (const char* line : {"new", "force", "post", POSITION}) EXPECT_EQ(said(line), "") << line;
  analyses("analyze");
  engine_.send("exit");
  synced();

  // The empty board: its error line is all the engine says, and it stays alive.
  EXPECT_EQ(said(EMPTY_BOARD), NO_KING);
  // Whatever would search it is refused with one line each, and nothing is searched.
  // (In analysis mode every command is followed by an empty line.)
  EXPECT_EQ(said("analyze"), "Error (illegal position): analysis\n\n");
  EXPECT_EQ(said("exit"), "\nAnalysis mode: off\n");
  EXPECT_EQ(said("go"), "Error (illegal position): go\n");
  EXPECT_EQ(said("playother"), "Error (illegal position): playother\n");
  EXPECT_EQ(said("usermove e2e4"), "Illegal move (illegal position): e2e4\n");
  EXPECT_EQ(said("hint"), "");
  EXPECT_EQ(engine_.pending(0.5), "");

  // The next real position is analysed as usual.
  EXPECT_EQ(said(POSITION), "");
  analyses("analyze");
  engine_.send("exit");
  synced();
  EXPECT_EQ(engine_.output().find("tellusererror"), std::string::npos) << engine_.output();
}

TEST_F(refused_position, an_analysis_waits_through_a_refused_position_and_a_game_goes_on_after_it) {
  for (const char* line : {"new", "force", "post", POSITION}) EXPECT_EQ(said(line), "") << line;
  analyses("analyze");
  // Set up while analysing: the empty board stops the analysis, the next position resumes it.
  engine_.send(EMPTY_BOARD);
  engine_.expect(NO_KING, 30);
  EXPECT_FALSE(engine_.failed()) << engine_.output();
  synced();
  EXPECT_EQ(engine_.pending(0.5), "");
  analyses(POSITION);
  engine_.send("exit");
  synced();

  // A board with two White kings, then a game from the start: the engine plays its move.
  for (const char* line : {"nopost", "sd 2", "setboard 8/8/8/8/8/8/8/K6K w - - 0 1"}) said(line);
  EXPECT_EQ(said("go"), "Error (illegal position): go\n");
  EXPECT_EQ(said("new"), "");
  engine_.send("usermove e2e4");
  engine_.expect("move ", 60);
  EXPECT_FALSE(engine_.failed()) << engine_.output();
  synced();
  EXPECT_EQ(engine_.output().find("tellusererror"), std::string::npos) << engine_.output();
}

// `white` and `black` never make a position to search of one whose side not to move is in check
// (its king could be taken): the switch is refused as such a set-up is, and nothing is searched
// until the next set-up. A legal switch works as before.
TEST_F(refused_position, a_side_switch_that_leaves_the_side_not_to_move_in_check_is_refused) {
  struct switch_case {
    const char* position;
    const char* word;   // the switch that puts the checked side off move
    const char* reply;  // a move of the human after the legal switch from the start
  } cases[] = {
      {"setboard 4k3/8/8/8/8/8/4q3/4K3 w - -", "black", "usermove e7e5"},
      {"setboard 4k3/4Q3/8/8/8/8/8/4K3 b - -", "white", "usermove e2e4"},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.word);
    for (const char* line : {"new", "easy", "nopost", "sd 2", c.position}) {
      EXPECT_EQ(said(line), "") << line;
    }
    EXPECT_EQ(said(c.word), "Error (illegal position): the side not to move is in check\n");
    EXPECT_EQ(said("go"), "Error (illegal position): go\n");
    EXPECT_EQ(said("hint"), "");
    EXPECT_EQ(engine_.pending(2), "");  // no move, no search

    // After a real set-up a legal switch plays as before: the engine answers the human's move.
    EXPECT_EQ(said("new"), "");
    EXPECT_EQ(said(c.word), "");
    engine_.send(c.reply);
    engine_.expect("move ", 60);
    EXPECT_FALSE(engine_.failed()) << engine_.output();
    synced();
  }
}

// xboard starts an engine on its move (Machine White or Black, Two Machines, every game of a
// match) with the other colour first, then the clocks, then the engine's colour and go. Where the
// side to move is in check, the first switch is refused; the second makes the position the
// interface means the game's again, and the engine plays as if the refused switch had not come.
TEST_F(refused_position, the_switch_back_after_a_refused_switch_lets_the_engine_play) {
  struct switch_back_case {
    std::vector<const char*> set_up;  // after new, force: the side to move is in check
    const char* other;                // the refused switch
    const char* own;                  // the switch back to the side to move
  } cases[] = {
      {{"setboard k7/8/8/8/8/8/6n1/1Q2K3 w - - 0 1"}, "black", "white"},
      {{"setboard 1q2k3/6N1/8/8/8/8/8/K7 b - - 0 1"}, "white", "black"},
      {{"usermove e2e4", "usermove f7f6", "usermove d2d4", "usermove e8f7", "usermove d1h5"},
       "white", "black"},
      {{"usermove e2e4", "usermove e7e5", "usermove f2f4", "usermove d8h4"}, "black", "white"},
  };
  for (const switch_back_case& c : cases) {
    SCOPED_TRACE(c.set_up.back());
    for (const char* line : {"new", "force", "easy", "nopost", "sd 2"}) EXPECT_EQ(said(line), "");
    for (const char* line : c.set_up) EXPECT_EQ(said(line), "") << line;
    EXPECT_EQ(said(c.other), "Error (illegal position): the side not to move is in check\n");
    for (const char* line : {"time 1000", "otim 1000"}) EXPECT_EQ(said(line), "") << line;
    EXPECT_EQ(said(c.own), "");
    engine_.send("go");
    engine_.expect("move ", 60);
    EXPECT_FALSE(engine_.failed()) << engine_.output();
    synced();
    EXPECT_EQ(engine_.output().find("Error (illegal position): go"), std::string::npos);
  }
}

// Once the switch back came, whatever searches works again: playother and the human's move, and
// analysis; a takeback or a set-up ends the refusal as well. Until then a move is refused, since
// no move is legal where the side not to move is in check.
TEST_F(refused_position, whatever_ends_a_refused_switch_lets_the_engine_search_again) {
  const char* const CHECKED = "setboard k7/8/8/8/8/8/6n1/1Q2K3 w - - 0 1";
  const char* const REFUSED = "Error (illegal position): the side not to move is in check\n";
  for (const char* line : {"new", "force", "easy", "nopost", "sd 2", CHECKED}) said(line);
  EXPECT_EQ(said("black"), REFUSED);
  EXPECT_EQ(said("black"), REFUSED);  // the same switch again changes nothing
  EXPECT_EQ(said("usermove a8b8"), "Illegal move (illegal position): a8b8\n");
  EXPECT_EQ(said("playother"), "Error (illegal position): playother\n");
  EXPECT_EQ(said("undo"), "Error (command not legal now): undo\n");  // nothing played yet
  EXPECT_EQ(said("go"), "Error (illegal position): go\n");
  EXPECT_EQ(said("white"), "");
  EXPECT_EQ(said("playother"), "");  // the engine plays Black; White, in check, is the human's
  engine_.send("usermove e1d2");
  engine_.expect("move ", 60);
  EXPECT_FALSE(engine_.failed()) << engine_.output();
  synced();

  // A takeback ends it: the position before the last move is the interface's too.
  for (const char* line : {"force", "setboard k7/8/8/8/8/8/8/1Q2K3 w - - 0 1", "usermove b1a2"}) {
    EXPECT_EQ(said(line), "") << line;
  }
  EXPECT_EQ(said("white"), REFUSED);  // Black, in check after Qa2+, would not be to move
  EXPECT_EQ(said("undo"), "");
  engine_.send("go");  // White to move again, the engine's
  engine_.expect("move ", 60);
  EXPECT_FALSE(engine_.failed()) << engine_.output();
  synced();

  // A set-up ends it, and analysis, begun while it held, starts on the position set up.
  for (const char* line : {"force", CHECKED}) said(line);
  EXPECT_EQ(said("black"), REFUSED);
  EXPECT_EQ(said("analyze"), "Error (illegal position): analysis\n\n");
  EXPECT_EQ(engine_.pending(0.5), "");
  analyses(POSITION);
  engine_.send("exit");
  synced();
}

// Edit mode sets the board up with the side the interface has to move: after a refused switch,
// the side that switch named, which the edited board may well allow.
TEST_F(refused_position, edit_mode_after_a_refused_switch_sets_up_the_side_the_interface_named) {
  for (const char* line : {"new", "force", "easy", "nopost", "sd 2",
                           "setboard k7/8/8/8/8/8/6n1/1Q2K3 w - - 0 1"}) {
    said(line);
  }
  EXPECT_EQ(said("black"), "Error (illegal position): the side not to move is in check\n");
  // The knight leaves g2 for h8: Black to move, White not in check. (Edit words are no commands,
  // so the ping waits until edit mode ends.)
  engine_.send("edit");
  for (const char* word : {"#", "Ke1", "Qb1", "c", "Ka8", "Nh8"}) engine_.send(word);
  EXPECT_EQ(said("."), "");
  engine_.send("go");
  engine_.expect("move ", 60);
  EXPECT_FALSE(engine_.failed()) << engine_.output();
  synced();
  // Black's move: the king's or the knight's, whose letters White's pieces do not share.
  const std::string out = engine_.output();
  const std::string played = out.substr(out.rfind("move ") + 5, 1);
  EXPECT_TRUE(played == "K" || played == "N") << out;
}

// A refused set-up stays refused through any number of switches: the board the engine holds is
// not the interface's, whichever side is to move on it.
TEST_F(refused_position, a_refused_set_up_stays_refused_through_switches) {
  const char* const set_ups[] = {
      "setboard 8/8/8/8/8/8/8/4K3 w - - 0 1",            // no Black king
      "setboard k6k/8/8/8/8/8/8/4K3 w - - 0 1",          // two Black kings
      "setboard k3P3/8/8/8/8/8/8/4K3 w - - 0 1",         // a pawn on the back rank
      "setboard k7/8/8/8/8/8/6n1/1Q2K3 b - - 0 1",       // White, not to move, in check
  };
  for (const char* set_up : set_ups) {
    SCOPED_TRACE(set_up);
    for (const char* line : {"new", "force", "easy", "nopost", "sd 2"}) said(line);
    EXPECT_NE(said(set_up).find("Error (illegal position): "), std::string::npos);
    for (const char* line : {"black", "time 1000", "otim 1000", "white", "black", "white"}) {
      said(line);
    }
    EXPECT_EQ(said("go"), "Error (illegal position): go\n");
    EXPECT_EQ(said("playother"), "Error (illegal position): playother\n");
    EXPECT_EQ(said("hint"), "");
    EXPECT_EQ(engine_.pending(0.5), "");
  }
}

}  // namespace
