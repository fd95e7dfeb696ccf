// Lines and dialogue answers too long to keep whole, driven through the program of each form over
// a pipe, at the console and in xboard mode: what does not fit the command's buffer is refused
// whole with the command's error and changes nothing, never cut to a text it does not say (a
// move number 100 cut to 10, a variant normalxyz cut to normal, a header cut to 255 characters).
// Built into the tests of both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_driver.h"
#include "engine_folder.h"
#include "xboard_session.h"

namespace {

const char PROMPT[] = "White-To-Move[1]: ";
const std::string TOO_LONG_FEN = "Error (illegal position): the FEN is too long\n";

// A six-field FEN whose move number 100 stands behind the given number of blanks. Behind the
// word setboard the line holds 1,535 characters with 1,505 blanks, the most the command keeps.
std::string setboard_line(int blanks) {
  return "setboard 7k/8/8/8/8/8/8/K7 w - - 0" + std::string(blanks, ' ') + " 100";
}

// A variant name behind the given number of blanks: with 249 of them, "normalxyz" was cut to
// "normal" and taken; with 248 or 250 the refusal named "normalx" or "norma".
std::string variant_line(int blanks, const std::string& name) {
  return "variant" + std::string(blanks, ' ') + name;
}

// The commands that read the rest of their line (and setvalue's label word), with lines that do
// not fit and lines that do; the reply is the same at the console and in xboard mode.
struct rest_case {
  std::string line;
  std::string reply;
};

std::vector<rest_case> rest_cases() {
  return {
      {variant_line(248, "normalxyz"), "Error (bad argument): variant\n"},
      {variant_line(249, "normalxyz"), "Error (bad argument): variant\n"},
      {variant_line(250, "normalxyz"), "Error (bad argument): variant\n"},
      {variant_line(200, "normalxyz"), "Error (unsupported variant): normalxyz\n"},
      {variant_line(200, "normal"), ""},
      // Cut, blanks in front of a server's name left no host, which meant a local opponent.
      {"ics" + std::string(300, ' ') + "chess.example.org", "Error (bad argument): ics\n"},
      {"ics" + std::string(200, ' ') + "-", ""},
      {"name " + std::string(300, 'N'), "Error (bad argument): name\n"},
      {"name " + std::string(200, 'N'), ""},
      {"setvalue " + std::string(300, 'P') + " 100", "Error (bad argument): setvalue\n"},
      // Cut, a strength of 300 zeros and a 5 was no strength at all, and said nothing.
      {"option Playing Strength=" + std::string(300, '0') + "5", "Error (bad argument): option\n"},
      {"option Playing Strength=" + std::string(200, '0') + "5", ""},
  };
}

using xboard_long_lines = xboard_session;

TEST_F(xboard_long_lines, a_setboard_line_too_long_to_keep_is_refused) {
  for (int blanks : {1506, 1507}) {
    SCOPED_TRACE(blanks);
    EXPECT_EQ(said(setboard_line(blanks)), TOO_LONG_FEN);
    // The interface's set-up was refused: nothing is played until the next one.
    EXPECT_EQ(said("usermove a1a2"), "Illegal move (illegal position): a1a2\n");
    EXPECT_EQ(said("new"), "");
    EXPECT_EQ(said("force"), "");
  }
  EXPECT_EQ(said(setboard_line(1505)), "");
  EXPECT_EQ(said("usermove a1a2"), "");
}

TEST_F(xboard_long_lines, rest_of_line_arguments_too_long_are_refused) {
  for (const rest_case& c : rest_cases()) {
    SCOPED_TRACE(c.line.substr(0, 12) + "... (" + std::to_string(c.line.size()) + ")");
    EXPECT_EQ(said(c.line), c.reply);
  }
  // The game is still the normal one from the start.
  EXPECT_EQ(said("usermove e2e4"), "");
}

// At the console the same lines, each answered before the prompt of the same move; the move
// number of a set-up shows in the prompt.
class console_long_lines : public engine_folder_test {
 protected:
  console_long_lines() : engine_folder_test("corvane") {}
  // Sends line and returns what the engine printed up to the prompt that ends with tail.
  std::string asked(engine_driver& e, const std::string& line, const std::string& tail = PROMPT) {
    const std::string out = e.ask(line, tail, 30);
    EXPECT_FALSE(e.failed()) << "no prompt after: " << line.substr(0, 40) << "\n"
                             << e.output().substr(0, 2000);
    return out;
  }
};

TEST_F(console_long_lines, a_setboard_line_too_long_to_keep_is_refused) {
  auto e = start();
  ASSERT_FALSE(e->expect(PROMPT, 30).empty());
  for (int blanks : {1506, 1507}) {
    SCOPED_TRACE(blanks);
    EXPECT_EQ(asked(*e, setboard_line(blanks)), TOO_LONG_FEN + PROMPT);
  }
  // The longest line that fits sets the game up at move 100.
  EXPECT_EQ(asked(*e, setboard_line(1505), "White-To-Move[100]: "), "White-To-Move[100]: ");
  quit(*e);
}

TEST_F(console_long_lines, rest_of_line_arguments_too_long_are_refused) {
  auto e = start();
  ASSERT_FALSE(e->expect(PROMPT, 30).empty());
  for (const rest_case& c : rest_cases()) {
    SCOPED_TRACE(c.line.substr(0, 12) + "... (" + std::to_string(c.line.size()) + ")");
    EXPECT_EQ(asked(*e, c.line), c.reply + PROMPT);
  }
  quit(*e);
}

// The save dialogue's header answers: one longer than 255 characters refuses the save, said once
// the dialogue has ended, and the file already there stays as it was; one of 255 is written whole.
TEST_F(console_long_lines, a_save_answer_too_long_to_keep_is_refused) {
  struct save_case {
    const char* what;
    std::vector<std::string> answers;  // Event, Date, White, Black
    std::string reply;
    std::string header;  // what the file holds of the header, or "" when it is kept
  };
  const std::string refused = "Error (an answer is too long): nothing saved\n";
  const save_case cases[] = {
      {"a long event",
       {std::string(250, 'E') + "TAIL_OF_EVENT", "1.2.2026", "Ann", "Bob"}, refused, ""},
      {"a long White", {"Club", "1.2.2026", std::string(300, 'W'), "Bob"}, refused, ""},
      {"a long Black", {"Club", "1.2.2026", "Ann", std::string(256, 'B')}, refused, ""},
      {"the longest event",
       {std::string(255, 'E'), "1.2.2026", "Ann", "Bob"},
       "",
       "[Event: " + std::string(255, 'E') + " ]\n[Date: 1.2.2026 ]\n[White: Ann ]\n[Black: Bob ]\n"},
  };
  const char* prompts[] = {"Date: ", "White: ", "Black: "};
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("g.txt", "keep");
    auto e = start();
    ASSERT_FALSE(e->expect(PROMPT, 30).empty());
    asked(*e, "save", "File Name : ");
    asked(*e, "g.txt", "(y/n): ");
    asked(*e, "y", "Event: ");
    for (int i = 0; i < 3; ++i) asked(*e, c.answers[i], prompts[i]);
    EXPECT_EQ(asked(*e, c.answers[3]), c.reply + PROMPT);
    quit(*e);
    const std::string kept = read_text_file("g.txt");
    if (c.header.empty())
      EXPECT_EQ(kept, "keep");
    else
      EXPECT_EQ(kept.substr(0, c.header.size()), c.header);
  }
}

}  // namespace
