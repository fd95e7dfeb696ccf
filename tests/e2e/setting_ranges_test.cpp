// Every setting keeps to its range by every way of setting it, driven through the program of
// each form: the parameter file, the setvalue argument and command, and the strength option. A
// number outside its range is refused with a line that names its key (the playing strength is
// held to its range instead), and the engine then searches as before; in the sanitizer build an
// overflow of a value that got through would end the program before its move. Built into the
// tests of both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"
#include "engine_folder.h"

namespace {

const char PROMPT[] = "White-To-Move[1]: ";

class setting_ranges : public engine_folder_test {
 protected:
  setting_ranges() : engine_folder_test(learning_form ? "corvane-learn" : "corvane") {}

  // Starts the program with args, greets it as an interface does and returns everything it
  // printed up to its feature block.
  std::unique_ptr<engine_driver> start_xboard(const std::vector<std::string>& args = {}) {
    auto e = start(args);
    e->send("xboard");
    EXPECT_FALSE(e->ask("protover 2", "feature done=1\n", 30).empty()) << e->output();
    return e;
  }
  // Sends line (which may hold line ends) and returns what the engine printed for it, up to the
  // answer to a ping sent behind it.
  std::string said(engine_driver& e, const std::string& line) {
    const std::string n = std::to_string(++pings_);
    const std::string pong = "pong " + n + "\n";
    e.send(line);
    const std::string out = e.ask("ping " + n, pong, 120);
    EXPECT_FALSE(e.failed()) << "no pong " << n << " after " << line << ":\n" << e.output();
    return out.substr(0, out.size() - pong.size());
  }
  // The engine, not pondering, sends a move for the position set up and is then left in force
  // mode; what it printed after "move " (the rest of the line, a result) is passed over.
  void moves(engine_driver& e) {
    e.send("go");
    EXPECT_FALSE(e.expect("move ", 300).empty()) << "no move:\n" << e.output();
    said(e, "force");
  }
  // The engine searches seven plies from the opening and sends a move.
  void searches(engine_driver& e) {
    EXPECT_EQ(said(e, "easy\nnew\nforce\nsd 7\nusermove e2e4\nusermove e7e5"), "");
    moves(e);
  }

  int pings_ = 0;
};

std::string label_line(const char* label, const char* value, const char* low, const char* high) {
  return std::string("Score label ") + label + ": value " + value + " is out of range (" + low +
         " to " + high + ")!\n";
}

// Margins of the search read by the parameter file: values beyond int's reach of the scores are
// refused, each named, and the largest accepted is taken without a word.
TEST_F(setting_ranges, the_parameter_file_refuses_numbers_outside_their_ranges) {
  write_file("search.par",
             "VERIFY_MARGIN 2147483647\n"
             "NO_ROOT_LMR_SCORE -2147483648\n"
             "EXTEND_TIME_SCORE 1000001\n"
             "EARLY_EXIT 2147483647\n"
             "NO_ROOT_LMR_SCORE 1000000\n"
             "CHESS_SKILL 0\n");
  auto e = start_xboard();
  std::string said_first =
      "Error (value out of range in search.par): VERIFY_MARGIN 2147483647 (-1000000 to 1000000)\n"
      "Error (value out of range in search.par): NO_ROOT_LMR_SCORE -2147483648 (-1000000 to "
      "1000000)\n"
      "Error (value out of range in search.par): EXTEND_TIME_SCORE 1000001 (-1000000 to "
      "1000000)\n";
  if (learning_form)
    said_first +=
        "Error (value out of range in search.par): EARLY_EXIT 2147483647 (-1000000 to 1000000)\n";
  said_first += "Error (value out of range in search.par): CHESS_SKILL 0 (1 to 100), using 1\n";
  EXPECT_EQ(e->output().rfind(said_first, 0), 0u) << e->output();
  EXPECT_NE(e->output().find("-slider 1 1 100"), std::string::npos) << e->output();
  searches(*e);
}

// However far outside its range a number is, the line names the label: 1e30 and beyond once got
// only "Error (bad argument): setvalue" from the argument.
TEST_F(setting_ranges, the_setvalue_argument_refuses_values_outside_the_label_range) {
  auto e = start_xboard({"setvalue", "NO_ROOT_LMR_SCORE", "1e29", "setvalue", "NO_ROOT_LMR_SCORE",
                         "1e30", "setvalue", "EXTEND_TIME_SCORE", "-1e300", "setvalue",
                         "VERIFY_MARGIN", "-1000001", "setvalue", "VERIFY_MARGIN", "-1000000"});
  EXPECT_NE(e->output().find(label_line("NO_ROOT_LMR_SCORE", "1e+29", "-1000000", "1000000") +
                             label_line("NO_ROOT_LMR_SCORE", "1e+30", "-1000000", "1000000") +
                             label_line("EXTEND_TIME_SCORE", "-1e+300", "-1000000", "1000000") +
                             label_line("VERIFY_MARGIN", "-1000001", "-1000000", "1000000") +
                             "\nCorvane"),
            std::string::npos)
      << e->output();
  searches(*e);
}

// The command refuses what the argument refuses, in the console form too (where the margin of
// the root's reductions was once set without a test).
TEST_F(setting_ranges, the_setvalue_command_refuses_values_outside_the_label_range) {
  auto e = start_xboard();
  struct command_case {
    const char* line;
    std::string says;
  };
  const command_case cases[] = {
      {"setvalue NO_ROOT_LMR_SCORE 1e30", label_line("NO_ROOT_LMR_SCORE", "1e+30", "-1000000",
                                                     "1000000")},
      {"setvalue NO_ROOT_LMR_SCORE 1e7", label_line("NO_ROOT_LMR_SCORE", "1e+07", "-1000000",
                                                    "1000000")},
      // Beyond the reach of a float, the label is named all the same.
      {"setvalue NO_ROOT_LMR_SCORE 1e39", label_line("NO_ROOT_LMR_SCORE", "1e+39", "-1000000",
                                                     "1000000")},
      {"setvalue NO_ROOT_LMR_SCORE 1000001", label_line("NO_ROOT_LMR_SCORE", "1000001",
                                                        "-1000000", "1000000")},
      {"setvalue NO_ROOT_LMR_SCORE -1000000", ""},
      {"setvalue VERIFY_MARGIN 1000001", label_line("VERIFY_MARGIN", "1000001", "-1000000",
                                                    "1000000")},
      {"setvalue VERIFY_MARGIN 1000000", ""},
      {"setvalue PAWN_VALUE 0", label_line("PAWN_VALUE", "0", "1", "30000")},
  };
  for (const command_case& c : cases) EXPECT_EQ(said(*e, c.line), c.says) << c.line;
  searches(*e);
}

// The strength option keeps to the range of CHESS_SKILL, as the interface's slider shows it.
TEST_F(setting_ranges, the_strength_option_is_held_to_the_range_of_the_playing_strength) {
  auto e = start_xboard();
  EXPECT_EQ(said(*e, "option Playing Strength=101"),
            "Error (value out of range): Playing Strength 101 (1 to 100), using 100\n");
  EXPECT_EQ(said(*e, "option Playing Strength=0"),
            "Error (value out of range): Playing Strength 0 (1 to 100), using 1\n");
  EXPECT_EQ(said(*e, "option Playing Strength=1"), "");
  EXPECT_NE(e->ask("protover 2", "feature done=1\n", 30).find("-slider 1 1 100"),
            std::string::npos);
  searches(*e);
}

// Every weight and setting at either end of its range: the evaluation's sums, the search's sums
// with its margins and the centipawns of the thinking lines all stay within int (in the sanitizer
// build an overflow ends the program), and the engine moves.
TEST_F(setting_ranges, every_label_at_either_end_of_its_range_searches_without_overflow) {
  struct label_range {
    const char* label;
    const char* low;
    const char* high;
  };
  const char* const M = "1000000";
  const char* const N = "-1000000";
  std::vector<label_range> labels = {
      {"NO_ROOT_LMR_SCORE", N, M}, {"VERIFY_MARGIN", N, M}, {"EXTEND_TIME_SCORE", N, M},
      {"PAWN_VALUE", "1", "30000"}, {"KING_VALUE", "-30000", "30000"},
      {"KNIGHT_VALUE", "-30000", "30000"}, {"BISHOP_VALUE", "-30000", "30000"},
      {"ROOK_VALUE", "-30000", "30000"}, {"QUEEN_VALUE", "-30000", "30000"},
  };
  for (const char* w :
       {"DOUBLED_PAWN", "WEAK_PAWN", "BACKWARD_PAWN", "PAWN_ISLAND", "PASSED_PAWN", "BISHOP_PAIR",
        "ROOK_CONN_OPEN", "ROOK_CONN_HALF_OPEN", "CON_PASSED_PAWNS", "OUTSIDE_PASSED_PAWN",
        "FREE_PASSED_PAWN", "CASTLED", "NO_POSSIBLE_CASTLE", "ROOK_MOBILITY", "QUEEN_MOBILITY",
        "KNIGHT_MOBILITY", "BISHOP_MOBILITY", "PAWN_DUO", "BOXED_IN_ROOK", "ROOK_OPEN_FILE",
        "ROOK_HALF_OPEN_FILE", "SIDE_ON_MOVE"})
    labels.push_back({w, N, M});
  const std::vector<const char*> own =
      learning_form
          ? std::vector<const char*>{"KNIGHT_OUTPOST", "BISHOP_OUTPOST", "KING_SIDE_DEFECTS",
                                     "QUEEN_SIDE_DEFECTS", "KING_ATTACKS", "OUTPOST_0",
                                     "OUTPOST_1", "OUTPOST_2", "OUTPOST_3", "OUTPOST_4",
                                     "OUTPOST_5", "OUTPOST_6", "OUTPOST_7"}
          : std::vector<const char*>{"NO_QCHECKS", "TRADES", "MINOR_OUTPOST", "PRUNE0", "PRUNE1",
                                     "PRUNE2", "PRUNE3"};
  for (const char* w : own) labels.push_back({w, N, M});

  const char* const positions[] = {
      "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "setboard 8/PPP4k/8/8/8/8/4ppp1/K7 w - - 0 1",
      "setboard 6k1/5ppp/8/8/8/8/PPPPP3/4K2R b K - 0 1",
      // An outside passed pawn that runs free: some thirty million either way, a hundred times
      // that in centipawns.
      "setboard 7k/8/P7/8/8/8/8/K7 w - - 0 1",
  };
  auto e = start_xboard();
  EXPECT_EQ(said(*e, "easy\npost\nforce\nsd 3"), "");
  for (bool high : {true, false}) {
    SCOPED_TRACE(high ? "largest" : "smallest");
    for (const label_range& l : labels) {
      const std::string line = std::string("setvalue ") + l.label + " " + (high ? l.high : l.low);
      EXPECT_EQ(said(*e, line), "") << line;
    }
    for (const char* position : positions) {
      SCOPED_TRACE(position);
      EXPECT_EQ(said(*e, position), "");
      moves(*e);
    }
  }
}

#if CORVANE_LEARNING_FORM
// A comment runs to its line's end however long its first word is: the key behind it on its line
// is not read (the score file's knight stays 458). Only the learning form has a score file.
TEST_F(setting_ranges, a_long_comment_in_the_score_file_hides_the_rest_of_its_line) {
  write_file("score.par", "VERSION 6.1\n#" + std::string(250, '=') + " KNIGHT_VALUE 9990 1\n");
  auto e = start();
  ASSERT_FALSE(e->expect(PROMPT, 30).empty()) << e->output();
  EXPECT_EQ(e->output().find("too long"), std::string::npos) << e->output();
  std::string score = e->ask("setboard 4k3/8/8/8/8/8/8/1N2K3 w - -\nscore", "material = ", 30);
  score += e->expect("\n", 30);
  EXPECT_NE(score.find("material = 458\n"), std::string::npos) << score;
  quit(*e);
}
#endif

}  // namespace
