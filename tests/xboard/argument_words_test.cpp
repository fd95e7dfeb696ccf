// The words that follow a command, driven through the program of each form over a pipe, one line
// at a time: a move word is read whole, a number argument is one whole word (no tail of it is run
// as a move or command), and a variant the form does not announce is refused. Built into the
// tests of both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"

namespace {

const char PROMPT[] = "White-To-Move[1]: ";

// The program in xboard mode after the interface's greeting, in force mode at the starting
// position, so that a move played by mistake stays on the board for the test to find.
class xboard_words : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.started());
    engine_.send("xboard");
    ASSERT_FALSE(engine_.ask("protover 2", "feature done=1\n").empty());
    for (const char* line : {"new", "force"}) EXPECT_EQ(said(line), "") << line;
  }

  // Sends ping n and returns all the engine printed before its pong.
  std::string synced() {
    const std::string n = std::to_string(++pings_);
    const std::string pong = "pong " + n + "\n";
    std::string out = engine_.ask("ping " + n, pong, 30);
    EXPECT_FALSE(engine_.failed()) << "no pong " << n << " after: " << engine_.output();
    return out.substr(0, out.size() - pong.size());
  }
  // Sends line (which may hold line ends) and returns what the engine printed for it.
  std::string said(const std::string& line) {
    engine_.send(line);
    return synced();
  }
  // The board is still the starting position: e2e4 is a legal move there (and is taken back).
  void still_at_start() {
    EXPECT_EQ(said("usermove e2e4"), "");
    EXPECT_EQ(said("undo"), "");
  }

  engine_driver engine_{CORVANE_BINARY};
  int pings_ = 0;
};

TEST_F(xboard_words, malformed_coordinate_moves_are_illegal_and_change_nothing) {
  for (const char* word : {"e9e4", "e0e4", "e2e", "e2e4q", "Ne2e4"}) {
    EXPECT_EQ(said(std::string("usermove ") + word), std::string("Illegal move: ") + word + "\n");
    still_at_start();
  }
  // A third square once took the last two as the move.
  EXPECT_EQ(said("usermove e2e4"), "");
  EXPECT_EQ(said("usermove e7e6"), "");
  EXPECT_EQ(said("usermove e2e4e5"), "Illegal move: e2e4e5\n");
  EXPECT_EQ(said("e4e5e6 d2d4"), "Error (unknown command): e4e5e6\n");
  EXPECT_EQ(said("usermove e4e5"), "");
}

// Each line's number word has a tail that reads as a move; the command refuses the word whole
// and keeps its setting, and no move is played.
TEST_F(xboard_words, number_words_with_tails_are_refused_whole) {
  struct tail_case {
    const char* line;
    std::string reply;
  };
  const std::string memory_reply = learning_form ? "Error (unknown command): memory\n"
                                                 : "Error (bad argument): memory\n";
  const tail_case cases[] = {
      {"memory 20e2e4", memory_reply},
      {"sd 5e2e4", "Error (bad argument): sd\n"},
      {"st 1e2e4", "Error (bad argument): st\n"},
      {"time 100e2e4", "Error (bad argument): time\n"},
      {"otim 100e2e4", "Error (bad argument): otim\n"},
      {"level 40 5 0e2e4", "Error (bad argument): level\n"},
      {"level 40e2e4 5 0", "Error (bad argument): level\n"},
      {"rating 1 2e2e4", "Error (bad argument): rating\n"},
      {"protover 2e2e4", "Error (bad argument): protover\n"},
      {"setvalue PAWN_VALUE 1000e2e4", "Error (bad argument): setvalue\n"},
      // The argument may stand on the next line; it is read whole there too.
      {"sd\n5e2e4", "Error (bad argument): sd\n"},
      // A word longer than any number is refused whole, never cut to a number.
      {"sd 5555555555555555555555555555555555555555555555555555555555555555555555e2e4",
       "Error (bad argument): sd\n"},
  };
  for (const tail_case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(said(c.line), c.reply);
    still_at_start();
  }
  // Whole numbers are taken, decimal forms where the argument is decimal.
  for (const char* line : {"sd 5", "st 1", "time 1e4", "otim 100.5", "level 40 5 0",
                           "level 0 2 1.5", "rating 2100 -1", "setvalue PAWN_VALUE 100",
                           "protover +1"}) {
    EXPECT_EQ(said(line), "") << line;
  }
  still_at_start();
}

TEST_F(xboard_words, variants_outside_the_announced_list_are_refused) {
  EXPECT_EQ(said("usermove e2e4"), "");
  const std::vector<std::string> offered =
      learning_form ? std::vector<std::string>{"normal"}
                    : std::vector<std::string>{"normal", "nocastle", "fischerandom"};
  for (const std::string& name : offered) EXPECT_EQ(said("variant " + name), "") << name;
  std::vector<std::string> refused = {"crazyhouse", "suicide", "normal,nocastle", "Normal"};
  if (learning_form) refused.insert(refused.end(), {"nocastle", "fischerandom"});
  for (const std::string& name : refused)
    EXPECT_EQ(said("variant " + name), "Error (unsupported variant): " + name + "\n");
  EXPECT_EQ(said("variant crazyhouse e7e5"), "Error (unsupported variant): crazyhouse\n");
  EXPECT_EQ(said("variant"), "Error (bad argument): variant\n");
  // The game is kept: Black is still to move after 1. e4.
  EXPECT_EQ(said("usermove e7e5"), "");
}

// At the console a number argument is read the same way, and the error line is followed by the
// prompt of the same move.
TEST(console_words, number_words_with_tails_are_refused_whole) {
  engine_driver engine(CORVANE_BINARY);
  ASSERT_FALSE(engine.expect(PROMPT).empty());
  auto ask = [&engine](const std::string& line) {
    std::string out = engine.ask(line, PROMPT, 30);
    EXPECT_FALSE(engine.failed()) << "no prompt after: " << line << "\n" << engine.output();
    return out;
  };
  for (const char* line : {"hash 16e4", "setvalue PAWN_VALUE 1000e2e4", "swap 12 28e2e4"}) {
    const std::string command = std::string(line).substr(0, std::string(line).find(' '));
    EXPECT_EQ(ask(line), "Error (bad argument): " + command + "\n" + PROMPT);
  }
  EXPECT_EQ(ask("e9e4"), std::string("Error (unknown command): e9e4\n") + PROMPT);
  // The pawn's value is what it was: two pawns are 200.
  EXPECT_EQ(ask("setboard 4k3/8/8/8/8/8/PP6/4K3 w - -"), PROMPT);
  const std::string score = ask("score");
  EXPECT_NE(score.find("material = 200\n"), std::string::npos) << score;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
