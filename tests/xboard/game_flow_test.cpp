// How the game goes on when an interface changes it: a reply that the engine predicted for one
// position is never pondered on in another, a game that has ended takes no more moves until a
// new game, a set-up or a takeback, and side switches survive takebacks and leave analysis
// alone. Built into the tests of both forms, each driving its own program over a pipe, one line
// at a time: lines go together only where a command must already wait behind a move, and for the
// words of edit mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"

namespace {

class game_flow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.started());
    engine_.send("xboard");
    ASSERT_FALSE(engine_.ask("protover 2", "feature done=1\n").empty());
    synced();
  }

  // Sends text (whole lines) followed by ping n at once, and returns all the engine printed
  // before its pong.
  std::string synced(const std::string& text = "") {
    const std::string n = std::to_string(++pings_);
    engine_.send_raw(text + "ping " + n + "\n");
    std::string out = engine_.expect("pong " + n + "\n", 60);
    EXPECT_FALSE(engine_.failed()) << "no pong " << n << " after: " << engine_.output();
    return out.substr(0, out.size() - std::string("pong " + n + "\n").size());
  }
  // Sends line and returns what the engine printed for it.
  std::string said(const std::string& line) {
    engine_.send(line);
    return synced();
  }
  // Sends each line and returns all the engine printed for them.
  std::string said_all(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += said(line);
    return out;
  }

  engine_driver engine_{CORVANE_BINARY,
                        learning_form ? std::vector<std::string>{"xb"} : std::vector<std::string>{}};
  int pings_ = 0;
};

// The engine's search predicts a reply to the move it plays; the ponder search plays it, but
// only in the position right after that move. After a takeback (Bxg7, predicted after hxg7,
// would take the own pawn; the sanitizer build stops at its position check) or moves entered in
// force mode (exd5, predicted after Rxd5, would take on an empty square once the rook has left),
// the reply is not a move of the position, and nothing is pondered on it.
TEST_F(game_flow, a_reply_predicted_for_another_position_is_not_pondered_on) {
  struct door {
    const char* what;
    std::vector<std::string> game;  // the game before the engine's move (go)
    const char* engine_move;
    std::vector<std::string> then;  // the change of position, and pondering switched on
    const char* next_move;          // a move of the position reached
  };
  const door doors[] = {
      {"remove",
       {"new", "force", "usermove c2c4", "usermove c7c5", "usermove h2h4", "usermove e7e5",
        "usermove h4h5", "usermove b7b5", "usermove h1h2", "usermove d8c7", "usermove h5h6",
        "usermove c7d8", "easy", "sd 4"},
       "hxg7\n",
       {"remove", "post", "hard", "force"},
       "g7h6"},
      {"force mode",
       {"new", "setboard 4k3/8/4p3/3q4/8/8/8/3RK3 w - - 0 10", "easy", "sd 3"},
       "Rxd5\n",
       {"force", "usermove e8f8", "usermove d5d1", "post", "hard", "playother", "force"},
       "f8e8"},
  };
  for (const door& d : doors) {
    SCOPED_TRACE(d.what);
    said_all(d.game);
    engine_.send("go");
    engine_.expect("move ", 60);
    ASSERT_FALSE(engine_.failed()) << engine_.output();
    EXPECT_EQ(engine_.expect("\n", 10), d.engine_move);
    const std::string out = said_all(d.then);
    EXPECT_EQ(out.find("Hint: "), std::string::npos) << out;
    // (After a ponder search every command is followed by an empty line.)
    EXPECT_EQ(said(std::string("usermove ") + d.next_move).find("Illegal"), std::string::npos);
  }
}

// An analysis search predicts a reply too (Rxd5 exd5 here), but for the position it analysed.
// After the interface's move, a command waiting behind it lets the engine ponder at once, before
// any new analysis: the reply, which takes the own queen on d5 now, is never played.
TEST_F(game_flow, a_reply_predicted_in_analysis_is_not_pondered_on) {
  const std::vector<std::vector<std::string>> doors = {{"black"}, {"exit", "playother"}};
  for (const std::vector<std::string>& door : doors) {
    SCOPED_TRACE(door[0]);
    said_all({"new", "force", "hard", "setboard 4k3/8/4p3/3q4/8/8/8/3RK3 w - - 0 10"});
    engine_.send("analyze");
    engine_.expect("exd5", 60);
    ASSERT_FALSE(engine_.failed()) << engine_.output();
    std::string out = synced("usermove e1e2\n" + door[0] + "\n");
    for (size_t i = 1; i < door.size(); i++) out += said(door[i]);
    out += said_all({"exit", "force"});
    EXPECT_EQ(out.find("Hint: "), std::string::npos) << out;
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
  }
}

// After a mate, a draw the engine claims or the interface's result, a move is refused as the
// console refuses it, whatever the mode; the engine never answers it with a move of its own, and
// neither go nor playother opens the game again.
TEST_F(game_flow, a_move_after_the_game_ended_is_refused) {
  struct ended {
    const char* what;
    std::vector<std::string> lines;  // the last one ends the game
    const char* end_line;
    const char* move;
  };
  const ended cases[] = {
      {"fifty moves",
       {"new", "easy", "setboard 8/8/1K6/6k1/8/8/8/7r w - - 99 1", "usermove b6b7"},
       "1/2-1/2 {50 moves}\n",
       "g5h5"},
      {"repetition",
       {"new", "easy", "force", "usermove g1f3", "usermove g8f6", "usermove f3g1", "usermove f6g8",
        "usermove g1f3", "usermove g8f6", "usermove f3g1", "playother", "usermove f6g8"},
       "1/2-1/2 {3-rep}\n",
       "b1c3"},
      {"result",
       {"new", "easy", "force", "usermove e2e4", "usermove e7e5", "playother", "result 1-0 {x}"},
       "",
       "d2d4"},
  };
  for (const ended& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    for (size_t i = 0; i + 1 < c.lines.size(); i++) out += said(c.lines[i]);
    EXPECT_EQ(out, "");
    EXPECT_EQ(said(c.lines.back()), c.end_line);
    const std::string refusal = std::string("Illegal move (game over): ") + c.move + "\n";
    EXPECT_EQ(said(std::string("usermove ") + c.move), refusal);
    for (const char* mode : {"force", "playother", "go"}) {
      EXPECT_EQ(said(mode), "") << mode;
      EXPECT_EQ(said(std::string("usermove ") + c.move), refusal) << mode;
    }
  }
}

// An interface sends its result right behind the move that ended the game, so both wait at once:
// the move is played all the same (it once was dropped, and the takeback that followed parted the
// engine's board from the interface's), and only then does the result end the game. Taking the
// move back returns to the position before it, where it is a move again.
TEST_F(game_flow, a_move_sent_together_with_the_result_is_played) {
  struct ending {
    const char* what;
    std::vector<std::string> game;
    const char* move_and_result;
    const char* says;  // what the engine prints for them
    const char* next;  // a move of the position after the move, refused now that the game is over
    const char* move;  // the move sent with the result
  };
  const ending cases[] = {
      {"force mode",
       {"new", "easy", "force", "usermove e2e4", "usermove e7e5"},
       "usermove g1f3\nresult 1-0 {White wins}\n",
       "",
       "b8c6",
       "g1f3"},
      {"a mate",
       {"new", "easy", "force", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"},
       "usermove a1a8\nresult 1-0 {White mates}\n",
       "1-0 {White Mates}\n",
       nullptr,
       "a1a8"},
      {"the engine to reply",
       {"new", "easy", "sd 2"},
       "usermove e2e4\nresult 0-1 {White resigns}\n",
       "",
       "e7e5",
       "e2e4"},
  };
  for (const ending& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(said_all(c.game), "");
    EXPECT_EQ(synced(c.move_and_result), c.says);
    if (c.next) {
      EXPECT_EQ(said(std::string("usermove ") + c.next),
                std::string("Illegal move (game over): ") + c.next + "\n");
    }
    EXPECT_EQ(said_all({"force", "undo"}), "");
    EXPECT_EQ(said(std::string("usermove ") + c.move).find("Illegal"), std::string::npos);
  }
}

// The game-over state is left by a new game, a set-up, edit and a takeback: each lets the next
// move be played. (The words of edit mode go without a ping between them, which edit would read
// as its own.)
TEST_F(game_flow, a_new_game_a_set_up_or_a_takeback_ends_the_game_over_state) {
  struct leave {
    std::vector<std::string> lines;
    const char* move;
  };
  const leave cases[] = {
      {{"new", "force"}, "d2d4"},
      {{"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"}, "d7d5"},
      {{"edit", "."}, "d2d4"},
      {{"undo"}, "d7d5"},
      {{"remove"}, "d2d4"},
  };
  for (const leave& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    said_all({"new", "easy", "force", "usermove e2e4", "usermove e7e5", "result 1-0 {x}"});
    ASSERT_EQ(said("usermove d2d4"), "Illegal move (game over): d2d4\n");
    std::string lines;
    for (const std::string& line : c.lines) lines += line + "\n";
    EXPECT_EQ(synced(lines), "");
    EXPECT_EQ(said(std::string("usermove ") + c.move), "");
  }
}

// A side switch stays in the game record: a takeback returns to the position before the move
// taken back, its side to move included, and replays every move before it.
TEST_F(game_flow, takebacks_keep_a_side_switch) {
  said_all({"new", "force", "usermove e2e4", "white", "force"});
  for (const char* m : {"d2d4", "e7e5", "g1f3"}) EXPECT_EQ(said(std::string("usermove ") + m), "");
  EXPECT_EQ(said("undo"), "");
  EXPECT_EQ(said("usermove g1f3"), "");  // White to move after 1. e4 (switch) d4 e5
  EXPECT_EQ(said("remove"), "");
  EXPECT_EQ(said("usermove e7e5"), "");  // Black to move after d4
  EXPECT_EQ(said_all({"undo", "undo"}), "");
  EXPECT_EQ(said("usermove d2d4"), "");  // White to move after e4 and the switch
  EXPECT_EQ(said_all({"undo", "undo"}), "");
  EXPECT_EQ(said("usermove e2e4"), "");  // the start
  EXPECT_EQ(said("usermove e7e5"), "");
}

// white and black leave analysis on and the engine analysing: it plays no move, also when the
// next command already waits behind the interface's move.
TEST_F(game_flow, white_or_black_during_analysis_plays_no_move) {
  struct switch_case {
    const char* fen;
    const char* side;
    const char* move;
  };
  const switch_case cases[] = {
      {"setboard 8/6k1/8/5K2/8/8/8/8 b - -", "white", "f5e5"},
      {"setboard 8/6k1/8/5K2/8/8/8/8 w - -", "black", "g7f7"},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.side);
    said_all({"new", "force", "analyze", c.fen, c.side});
    std::string out = synced(std::string("usermove ") + c.move + "\n");
    out += said("exit");
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
    EXPECT_NE(out.find("Analysis mode: off"), std::string::npos) << out;
  }
}

}  // namespace
