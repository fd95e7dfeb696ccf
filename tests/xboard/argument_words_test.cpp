// The words that follow a command, driven through the program of each form over a pipe, one line
// at a time: a move word is read whole, a number argument is one whole word (no tail of it is run
// as a move or command), a variant the form does not announce is refused, a word is read as it
// stands (a NUL in it refuses it whole; blanks, tabs and CR LF line ends separate as they do
// everywhere), a ping's token comes back whole, and the interface's clocks stay with their sides.
// Built into the tests of both forms.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"
#include "engine_folder.h"
#include "xboard_session.h"

namespace {

const char PROMPT[] = "White-To-Move[1]: ";

using xboard_words = xboard_session;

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

// A word too long for the command's buffer is refused, never cut to what it does not say: cut,
// 300 zeros and a 5 were a base of no minutes, and a half-move clock of 0.
TEST_F(xboard_words, words_too_long_to_keep_are_refused_not_cut) {
  const std::string zeros(300, '0');
  EXPECT_EQ(said("level 40 " + zeros + "5 0"), "Error (bad argument): level\n");
  EXPECT_EQ(said("setboard 4k3/8/8/8/8/8/8/4K3 w - - " + zeros + "1 1"),
            "Error (illegal position): a field of the FEN is too long\n");
  // The interface's set-up was refused, so nothing is played until the next one.
  EXPECT_EQ(said("usermove e2e4"), "Illegal move (illegal position): e2e4\n");
  for (const char* line : {"new", "force"}) EXPECT_EQ(said(line), "") << line;
  still_at_start();
  // Leading zeros that fit are read as the number they write.
  EXPECT_EQ(said("level 40 " + std::string(200, '0') + "5 0"), "");
  EXPECT_EQ(said("setboard 4k3/8/8/8/8/8/8/4K3 w - - " + std::string(200, '0') + "1 1"), "");
  EXPECT_EQ(said("usermove e1e2"), "");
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

// The interface matches its pong by the whole token: it comes back whole, however long, or is
// refused, never cut.
TEST_F(xboard_words, ping_tokens_come_back_whole) {
  using namespace std::string_literals;
  const std::string digits(70, '9');
  const std::string longest(4095, '5');
  struct ping_case {
    std::string line;
    std::string reply;
  };
  const ping_case cases[] = {
      {"ping " + digits, "pong " + digits + "\n"},
      {"ping " + longest, "pong " + longest + "\n"},
      {"ping\t-3 extra", "pong -3\n"},
      {"ping " + longest + "5", "Error (bad argument): ping\n"},
      {"ping 12\0x"s, "Error (bad argument): ping\n"},
  };
  for (const ping_case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20));
    EXPECT_EQ(said(c.line), c.reply);
  }
}

// A word that holds a NUL character is refused whole, as the unknown command or illegal move it
// is, never run as the part before the NUL; the NUL shows as \0.
TEST_F(xboard_words, a_word_holding_a_nul_is_refused_whole) {
  using namespace std::string_literals;
  struct nul_case {
    std::string line;
    std::string reply;
  };
  const nul_case cases[] = {
      {"e2e4\0abc"s, "Error (unknown command): e2e4\\0abc\n"},
      {"usermove e2e4\0abc"s, "Illegal move: e2e4\\0abc\n"},
      {"usermove e2e4\0"s, "Illegal move: e2e4\\0\n"},
      {"quit\0abc"s, "Error (unknown command): quit\\0abc\n"},
      {"new\0 e2e4"s, "Error (unknown command): new\\0\n"},
  };
  for (const nul_case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(said(c.line), c.reply);
    still_at_start();
  }
}

// The option's name follows the word option after any blanks or tabs; a line that holds a NUL
// character, or one too long to keep whole, sets nothing. The strength shows in the option
// feature.
TEST_F(xboard_words, option_names_follow_blanks_or_tabs) {
  using namespace std::string_literals;
  auto strength = [this]() {
    const std::string features = said("protover 2");
    const std::string head = "Playing Strength -slider ";
    const size_t at = features.find(head);
    EXPECT_NE(at, std::string::npos) << features;
    return at == std::string::npos ? -1 : std::stoi(features.substr(at + head.size()));
  };
  struct option_case {
    std::string line;
    int skill;
    std::string reply = "";
  };
  const option_case cases[] = {
      {"option\tPlaying Strength=40", 40},
      {"option  Playing Strength=30", 30},
      {"option \t Playing Strength=20", 20},
      {"option Playing Strength=50\0"s, 20},
      {"option Playing Strength=60", 60},
      {"option Playing Strength=" + std::string(300, '0') + "70", 60,
       "Error (bad argument): option\n"},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(said(c.line), c.reply);
    EXPECT_EQ(strength(), c.skill);
  }
}

// The clocks that time and otim send belong to the engine and its opponent: when go makes the
// engine change colour, each clock goes with its side, the one not sent too. The search's time
// line in the log shows both clocks (Black's first) as the search starts, so no time is measured.
class xboard_clocks : public engine_folder_test {
 protected:
  xboard_clocks() : engine_folder_test("corvane") {}
};

TEST_F(xboard_clocks, each_clock_stays_with_its_side) {
  struct clock_case {
    std::vector<std::string> clocks;
    std::string timeleft;
  };
  // A 10-second game: the engine plays Black after new, and White after go.
  const clock_case cases[] = {
      {{"otim 30000"}, "timeleft (30000 1000)"},
      {{"time 2000"}, "timeleft (1000 2000)"},
      {{"time 2000", "otim 30000"}, "timeleft (30000 2000)"},
      {{"otim 30000", "level 0 0:10 0"}, "timeleft (1000 1000)"},
  };
  write_file("search.par", "LOG 1\nMAX_LOGS -1\n");
  for (const clock_case& c : cases) {
    SCOPED_TRACE(c.timeleft);
    auto e = start();
    e->send("xboard");
    ASSERT_FALSE(e->ask("protover 2", "feature done=1\n", 30).empty());
    std::vector<std::string> lines = {"new", "level 0 0:10 0"};
    lines.insert(lines.end(), c.clocks.begin(), c.clocks.end());
    for (const std::string& line : lines) {
      e->send(line);
      EXPECT_EQ(e->ask("ping 1", "pong 1\n", 30), "pong 1\n") << line;
    }
    e->send("go");
    EXPECT_FALSE(e->expect("move ", 60).empty());
    // The turn that made the move has written its lines to the log before pong.
    EXPECT_FALSE(e->ask("ping 2", "pong 2\n", 30).empty());
    std::ifstream in(dir_ + "/run.log");
    std::stringstream log;
    log << in.rdbuf();
    const size_t at = log.str().find("Target search time: ");
    ASSERT_NE(at, std::string::npos) << log.str();
    const std::string line = log.str().substr(at, log.str().find('\n', at) - at);
    EXPECT_NE(line.find(c.timeleft), std::string::npos) << line;
    quit(*e);
  }
}

// The names typed in the dialogues that read or write files: one that holds a NUL character
// names no file and is refused, never cut at the NUL to the name of another file (here x, which
// stays as it was).
class console_names : public engine_folder_test {
 protected:
  console_names() : engine_folder_test("corvane") {}
};

TEST_F(console_names, a_name_holding_a_nul_is_refused) {
  using namespace std::string_literals;
  struct step {
    std::string line;
    std::string wait;
  };
  struct dialogue_case {
    const char* what;
    std::vector<step> steps;
    std::string reply;
  };
  const std::string refused = " Answer refused: it holds a NUL character.\n";
  const dialogue_case cases[] = {
      {"save",
       {{"save", "File Name : "}, {"x\0y.gam"s, "(y/n): "}},
       "Error (not a file name, it holds a NUL character): x\\0y.gam\n"},
      {"testsuite",
       {{"testsuite", "EPD format: "},
        {"s.epd", "test results: "},
        {"x\0y.txt"s, "(y/n): "},
        {"n", "time per move: "}},
       "\nNot a file name (it holds a NUL character): x\\0y.txt\n"},
      {"build",
       {{"build", "book text file: "},
        {"g.pgn", "(y/n): "},
        {"n", "depth of book: "},
        {"2", "must be played: "},
        {"1", "output book: "}},
       refused},
      {"edit_book", {{"edit_book", "modify: "}}, refused},
  };
  write_file("s.epd", "4k3/8/8/8/8/8/8/R3K3 w - - bm Ra8+; id \"one\";\n");
  write_file("g.pgn", "[Event \"e\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n");
  const std::string last[] = {"n", "1", "x\0y.dat"s, "x\0y.dat"s};
  int i = 0;
  for (const dialogue_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("x", "keep");
    auto e = start();
    ASSERT_FALSE(e->expect(PROMPT, 30).empty());
    for (const step& s : c.steps) EXPECT_FALSE(e->ask(s.line, s.wait, 30).empty()) << s.line;
    EXPECT_EQ(e->ask(last[i++], PROMPT, 30), c.reply + PROMPT);
    quit(*e);
    std::ifstream in(dir_ + "/x");
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "keep");
  }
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

// clist lists only legal captures, in check too: a capture that leaves the king in check (the
// pawn or knight takes elsewhere, the king takes a guarded queen) is not listed; the capture of
// the checking piece is.
TEST(console_words, clist_lists_only_legal_captures_in_check) {
  engine_driver engine(CORVANE_BINARY);
  ASSERT_FALSE(engine.expect(PROMPT).empty());
  struct clist_case {
    const char* fen;
    const char* prompt;
    std::string listing;
  };
  const clist_case cases[] = {
      {"4r2k/8/8/8/2n5/3P4/8/4K3 w - - 0 1", PROMPT, ""},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "Black-To-Move[1]: ", ""},
      {"4r1k1/8/8/8/8/2p5/8/1N2K3 w - - 0 1", PROMPT, ""},
      {"4r2k/8/p7/1B6/8/8/8/4K3 w - - 0 1", PROMPT, "Bxe8"},
  };
  for (const clist_case& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(engine.ask(std::string("setboard ") + c.fen, c.prompt, 30), c.prompt);
    EXPECT_EQ(engine.ask("clist", c.prompt, 30), c.listing + "\n" + c.prompt);
  }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(20), 0);
}

// On a console that ends its lines with CR LF, the line end of the help line is one press: the
// second page waits for the next key (any key, then Enter), which is not read as a command.
TEST(console_words, help_waits_for_a_key_after_a_cr_lf_line) {
  engine_driver engine(CORVANE_BINARY);
  ASSERT_FALSE(engine.expect(PROMPT).empty());
  engine.send_raw("help\r\n");
  const std::string page1 = engine.expect("commands: ", 30);
  EXPECT_EQ(page1.find("hint           ->"), std::string::npos) << page1;
  engine.send_raw("x\r\n");
  const std::string page2 = engine.expect(PROMPT, 30);
  EXPECT_NE(page2.find("\n   edit_book      -> directly edit the current opening book\n\n"),
            std::string::npos) << page2;
  EXPECT_EQ(engine.ask("ping 1\r", "pong 1\n", 30), "pong 1\n");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(20), 0);
}

}  // namespace
