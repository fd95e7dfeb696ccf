// The console engine driven over standard input and output, one line at a time.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "engine_folder.h"

namespace fs = std::filesystem;

namespace {

const char NO_PAR[] = "Error(NoParFile--Using defaults)";
const char WHITE1[] = "White-To-Move[1]: ";

const char SIZES_16[] =
    "Hash size = 131072 buckets of 4 entries, 12582912 bytes\n"
    "Pawn size = 65536 individual entries, 1572864 bytes\n"
    "Score size = 65536 individual entries, 1048576 bytes\n"
    "Cmove size = 16384 individual entries, 524288 bytes\n\n"
    "Type 'help' for a list of commands.\n";
const char SIZES_64[] =
    "Hash size = 524288 buckets of 4 entries, 50331648 bytes\n"
    "Pawn size = 262144 individual entries, 6291456 bytes\n"
    "Score size = 262144 individual entries, 4194304 bytes\n"
    "Cmove size = 65536 individual entries, 2097152 bytes\n\n"
    "Type 'help' for a list of commands.\n";

// True when text is head, one word (no white space), then tail.
bool framed(const std::string& text, const std::string& head, const std::string& tail) {
  if (text.size() <= head.size() + tail.size()) return false;
  if (text.compare(0, head.size(), head) != 0) return false;
  if (text.compare(text.size() - tail.size(), tail.size(), tail) != 0) return false;
  std::string word = text.substr(head.size(), text.size() - head.size() - tail.size());
  return word.find_first_of(" \t\n") == std::string::npos;
}

// Each test runs the engine in a folder of its own, through a link named corvane there.
class console : public engine_folder_test {
 protected:
  console() : engine_folder_test("corvane") {}

  // Starts the engine and waits for its first prompt.
  std::unique_ptr<engine_driver> ready() {
    auto e = start();
    EXPECT_FALSE(e->expect(WHITE1).empty());
    return e;
  }
};

TEST_F(console, banner_shows_the_table_sizes_for_16_and_64_megabytes) {
  {
    auto e = start();
    e->expect(WHITE1);
    const std::string& out = e->output();
    EXPECT_EQ(out.rfind(std::string(NO_PAR) + "\n", 0), 0u) << out;
    EXPECT_NE(out.find(std::string(SIZES_16) + WHITE1), std::string::npos) << out;
    quit(*e);
  }
  {
    auto e = start({"hash", "64"});
    e->expect(WHITE1);
    EXPECT_NE(e->output().find(SIZES_64), std::string::npos) << e->output();
    quit(*e);
  }
  // The last line of the parameter file (with its line end) counts once, with its own value;
  // a negative size counts as its absolute value.
  for (const char* par : {"HASH 64\n", "# sizes\nHASH -64\n"}) {
    SCOPED_TRACE(par);
    write_file("search.par", par);
    auto e = start();
    e->expect(WHITE1);
    EXPECT_EQ(e->output().find(NO_PAR), std::string::npos);
    EXPECT_NE(e->output().find(SIZES_64), std::string::npos) << e->output();
    quit(*e);
  }
}

TEST_F(console, parameter_file_in_the_working_directory_is_found) {
  fs::create_directory(dir_ + "/work");
  write_file("work/search.par", "HASH 64\n");
  auto e = start({}, dir_ + "/work");
  e->expect(WHITE1);
  EXPECT_NE(e->output().find(SIZES_64), std::string::npos) << e->output();
  quit(*e);
}

TEST_F(console, parameter_file_in_the_program_directory_is_found_from_elsewhere) {
  fs::create_directory(dir_ + "/work");
  write_file("search.par", "HASH 64\n");
  auto e = start({}, dir_ + "/work");
  e->expect(WHITE1);
  EXPECT_EQ(e->output().find(NO_PAR), std::string::npos) << e->output();
  EXPECT_NE(e->output().find(SIZES_64), std::string::npos) << e->output();
  quit(*e);
}

// A parameter file that never ends (a link to a device) is read up to 1 MB; start-up says so
// and goes on.
TEST_F(console, a_parameter_file_that_never_ends_is_cut_with_a_message) {
  // A file of two megabytes, and on Linux links to devices that never end (a Windows build, run
  // under wine with CORVANE_TEST_CRLF=1, has no such devices).
  const char* crlf = std::getenv("CORVANE_TEST_CRLF");
  const bool windows = crlf != nullptr && std::string(crlf) == "1";
  std::ofstream(dir_ + "/long.par", std::ios::binary) << std::string(2 << 20, 'x');
  for (const char* target : {"long.par", "/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(target);
    if (windows && target[0] == '/') continue;
    fs::remove(dir_ + "/search.par");
    fs::create_symlink(target, dir_ + "/search.par");
    auto e = start();
    e->expect(WHITE1);
    EXPECT_NE(e->output().find("Error (search.par longer than 1 MB): the rest is not read\n"),
              std::string::npos)
        << e->output();
    quit(*e);
  }
}

TEST_F(console, logging_writes_numbered_logs_of_prompts_and_words) {
  const std::string header =
      "===============================\n=\n= Log file for Corvane v6.70b\n=\n"
      "===============================\n";
  write_file("search.par", "LOG 1\n");
  for (const char* log : {"run_001.log", "run_002.log"}) {
    auto e = ready();
    quit(*e);
    EXPECT_EQ(read_text_file(log), header + "White-To-Move[1]: quit\n");
  }
  // A word that is no key takes the rest of its line with it.
  fs::remove(dir_ + "/run_001.log");
  write_file("search.par", "FOO 1 LOG 1\n");
  auto e = ready();
  quit(*e);
  EXPECT_FALSE(fs::exists(dir_ + "/run_001.log"));
}

TEST_F(console, incomplete_arguments_are_reported) {
  {
    auto e = start({"hash", "lots", "setvalue", "PAWN_VALUE"});
    e->expect(WHITE1);
    EXPECT_NE(e->output().find("Error (bad argument): hash\nError (bad argument): setvalue\n"),
              std::string::npos)
        << e->output();
    EXPECT_NE(e->output().find(SIZES_16), std::string::npos);
    quit(*e);
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"test"},
                                        std::vector<std::string>{"test", "a.epd", "a.res", "ten"}}) {
    auto e = start(args);
    EXPECT_EQ(e->wait_exit(), 1);
    EXPECT_EQ(e->output(), std::string(NO_PAR) + "\nError (bad argument): test\n");
  }
}

// Without the banner the missing-parameter-file message ends its own line, so that the first
// line an interface reads is the answer to its first command.
TEST_F(console, xboard_mode_prints_no_banner_and_no_prompts) {
  {
    auto e = start({"xb", "hash", "32"});
    e->send("protover 2");
    e->expect("feature done=1\n");
    quit(*e);
    EXPECT_EQ(e->output().rfind(std::string(NO_PAR) + "\n\nfeature setboard=1\n", 0), 0u)
        << e->output();
  }
  write_file("search.par", "XBOARD 1\n");
  auto e = start();
  quit(*e);
  EXPECT_EQ(e->output(), "");
}

TEST_F(console, the_interrupt_signal_does_not_end_the_program) {
  auto e = ready();
  e->signal_engine(SIGINT);
  EXPECT_EQ(e->ask("ponder", WHITE1), " Pondering off\n\n" + std::string(WHITE1));
  quit(*e);
}

TEST_F(console, prompts_carry_the_move_numbers) {
  auto e = ready();
  e->send("force");
  EXPECT_EQ(e->expect(WHITE1), WHITE1);
  EXPECT_EQ(e->ask("e4", "Black-To-Move[1]: "), "Black-To-Move[1]: ");
  EXPECT_EQ(e->ask("e7e5", "White-To-Move[2]: "), "White-To-Move[2]: ");
  quit(*e);
}

TEST_F(console, engine_moves_are_announced_with_their_numbers) {
  auto e = ready();
  e->ask("ponder", WHITE1);
  e->ask("sd 2", WHITE1);
  std::string reply = e->ask("e4", "White-To-Move[2]: ");
  EXPECT_TRUE(framed(reply, "Black-To-Move[1]: Thinking ...\n1. ... ", "\nWhite-To-Move[2]: ")) << reply;
  quit(*e);

  auto w = ready();
  w->ask("sd 2", WHITE1);
  reply = w->ask("go", "Black-To-Move[1]: ");
  EXPECT_TRUE(framed(reply, "White-To-Move[1]: Thinking ...\n1. ", "\nBlack-To-Move[1]: ")) << reply;
  quit(*w);
}

TEST_F(console, game_ends_print_their_result_lines) {
  struct end_case { const char* fen; const char* move; const char* expected; };
  const end_case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "Rd8", "1-0 {White Mates}\nBlack-To-Move[1]: "},
      {"7k/8/6K1/8/8/8/5Q2/8 w - -", "Qf7", "1/2-1/2 {Stalemate}\nBlack-To-Move[1]: "},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto e = ready();
    e->ask(std::string("setboard ") + c.fen, WHITE1);
    std::string reply = e->ask(c.move, "Black-To-Move[1]: ");
    EXPECT_EQ(reply, c.expected);
    EXPECT_EQ(reply.find("tellics"), std::string::npos);
    quit(*e);
  }
}

TEST_F(console, engine_mates_and_a_finished_position_ends_at_once) {
  auto e = ready();
  e->ask("sd 3", WHITE1);
  e->ask("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", WHITE1);
  std::string reply = e->ask("go", "Black-To-Move[1]: ");
  EXPECT_NE(reply.find("1. Rd8#\n1-0 {White Mates}\n"), std::string::npos) << reply;
  // The engine asked to play a mated side: the result, not a search.
  e->ask("setboard 3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "Black-To-Move[1]: ");
  reply = e->ask("go", "Mates}\nBlack-To-Move[1]: ");
  EXPECT_EQ(reply, "Black-To-Move[1]: Thinking ...\n1-0 {White Mates}\nBlack-To-Move[1]: ");
  quit(*e);
}

// Moves entered in force mode replay a game and claim no draw; in play the third occurrence of a
// position is a draw and the second is not.
TEST_F(console, third_repetition_draws_and_the_second_does_not) {
  auto e = ready();
  e->ask("force", WHITE1);
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1"};
  std::string played;
  for (const char* m : moves) played += e->ask(m, "]: ");
  EXPECT_EQ(played.find("1/2-1/2"), std::string::npos) << played;
  std::string reply = e->ask("Ng8", "White-To-Move[5]: ");
  EXPECT_EQ(reply, "White-To-Move[5]: ");

  e->ask("new", WHITE1);
  e->ask("easy", WHITE1);
  e->ask("force", WHITE1);
  for (const char* m : moves) e->ask(m, "]: ");
  e->ask("playother", "Black-To-Move[4]: ");
  reply = e->ask("Ng8", "White-To-Move[5]: ");
  EXPECT_EQ(reply, "1/2-1/2 {3-rep}\nWhite-To-Move[5]: ");
  quit(*e);
}

// A side switch that leaves the side not to move in check is refused with the set-up's error line
// and the game stays as it was: the engine then plays the side that was to move.
TEST_F(console, a_side_switch_into_an_illegal_position_keeps_the_game) {
  struct switch_case {
    const char* position;
    const char* word;
    const char* prompt;  // the prompt of the kept position
    const char* move;    // the engine's move there, the king taking the checking queen, and
                         // the next prompt
  } cases[] = {
      {"setboard 4k3/8/8/8/8/8/4q3/4K3 w - -", "black", "White-To-Move[1]: ",
       "1. Kxe2\nBlack-To-Move[1]: "},
      {"setboard 4k3/4Q3/8/8/8/8/8/4K3 b - -", "white", "Black-To-Move[1]: ",
       "1. ... Kxe7\nWhite-To-Move[2]: "},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.word);
    auto e = ready();
    e->ask("sd 2", WHITE1);
    e->ask("easy", WHITE1);
    e->ask(c.position, c.prompt);
    EXPECT_EQ(e->ask(c.word, c.prompt),
              std::string("Error (illegal position): the side not to move is in check\n") +
                  c.prompt);
    e->ask("go", c.move);
    EXPECT_FALSE(e->failed()) << e->output();
    quit(*e);
  }
}

// The counters of a six-field FEN: the prompt numbers the moves from the move number given, and
// the clock makes the next quiet move the hundredth half-move, a draw. No pondering starts right
// after the set-up, whatever its move number.
TEST_F(console, fen_counters_number_the_moves_and_bring_the_fifty_move_draw) {
  auto e = ready();
  EXPECT_EQ(e->ask("setboard 7k/8/6K1/8/8/8/8/6Q1 w - - 99 80", "]: "), "White-To-Move[80]: ");
  EXPECT_EQ(e->ask("Qg2", "]: "), "1/2-1/2 {50 moves}\nBlack-To-Move[80]: ");
  EXPECT_EQ(e->ask("setboard 7k/8/6K1/8/8/8/8/6Q1 b - - 0 80", "]: "), "Black-To-Move[80]: ");
  EXPECT_EQ(e->ask("setboard 7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", "]: "), WHITE1);
  quit(*e);
}

TEST_F(console, a_finished_game_refuses_moves_and_keeps_its_counter) {
  auto e = ready();
  e->ask("result 1-0 {White resigns}", WHITE1);
  EXPECT_EQ(e->ask("e4", WHITE1), "Illegal move (game over): e4\n" + std::string(WHITE1));
  // A new game plays again.
  e->ask("new", WHITE1);
  e->ask("force", WHITE1);
  EXPECT_EQ(e->ask("e4", "Black-To-Move[1]: "), "Black-To-Move[1]: ");
  quit(*e);
}

TEST_F(console, errors_name_the_word_and_drop_the_rest_of_the_line) {
  auto e = ready();
  EXPECT_EQ(e->ask("e2e5", WHITE1), "Error (unknown command): e2e5\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("usermove e2e5", WHITE1), "Illegal move: e2e5\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("foo ponder list", WHITE1), "Error (unknown command): foo\n" + std::string(WHITE1));
  // An over-long word is one word, cut to 59 characters, and one error.
  std::string reply = e->ask(std::string(100, 'x') + " ponder", WHITE1);
  EXPECT_EQ(reply, "Error (unknown command): " + std::string(59, 'x') + "\n" + WHITE1);
  // A number argument that does not parse: the line is dropped and reading goes on.
  EXPECT_EQ(e->ask("sd x ponder", WHITE1), "Error (bad argument): sd\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("swap 12 99", WHITE1), "Error (bad argument): swap\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("ponder", WHITE1), " Pondering off\n\n" + std::string(WHITE1));
  quit(*e);
}

TEST_F(console, console_words_are_unknown_in_xboard_mode) {
  auto e = ready();
  e->send("xboard");
  EXPECT_EQ(e->ask("takeback", "\n"), "Error (unknown command): takeback\n");
  EXPECT_EQ(e->ask("display e4", "\n"), "Error (unknown command): display\n");
  e->send("force");
  EXPECT_EQ(e->ask("usermove e5", "\n"), "Illegal move: e5\n");  // e4 was dropped, not played
  quit(*e);
}

TEST_F(console, help_shows_two_pages) {
  auto e = ready();
  const std::string page1 =
      "\n Commands ........ "
      "\n\n   Enter a move in standard algebraic notation,"
      "\n      Nf3, e4, O-O, d8=Q, Bxf7, Ned7, etc...."
      "\n      Other notation's like: g1f3, e2e4, etc... are also ok."
      "\n\n   new            -> start a new game"
      "\n   quit           -> end Corvane"
      "\n   save           -> save the game to a text file"
      "\n   go             -> computer takes side on move"
      "\n   white          -> white to move, Corvane takes black"
      "\n   black          -> black to move, Corvane takes white"
      "\n   book           -> toggle opening book"
      "\n   post           -> turn on display of computer thinking"
      "\n   nopost         -> turn off display of computer thinking"
      "\n   setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
      "\n                  -> setup board using EPD/FEN notation"
      "\n                     The last two fields are castling rights and"
      "\n                      the en-passant square, if possible. If"
      "\n                      either is not, use a '-' instead."
      "\n   level 40 5 0   -> set level of play:"
      "\n                       1st number is the number of move till time control"
      "\n                       2nd number is the base time control in minutes"
      "\n                       3rd number is the increment in seconds"
      "\n   takeback       -> takeback last move"
      "\n------------ Hit \"Enter\" for remaining commands: ";
  const std::string page2 =
      "\n   hint           -> get a hint from the program"
      "\n   testsuite      -> run a testsuite"
      "\n   display        -> display the board"
      "\n   nodisplay      -> turn off board display"
      "\n   list           -> list the legal moves"
      "\n   clist          -> list the legal captures"
      "\n   score          -> score the current position"
      "\n   analyze        -> enter analysis mode"
      "\n   exit           -> exit analysis mode"
      "\n   ponder         -> toggle pondering"
      "\n   hash n         -> set total hash to n megabytes"
      "\n   build          -> build a new opening book from a pgn file"
      "\n   edit_book      -> directly edit the current opening book"
      "\n\n";
  EXPECT_EQ(e->ask("help", "commands: "), page1);
  EXPECT_EQ(e->ask("", WHITE1), page2 + WHITE1);
  quit(*e);
}

// Splits a listing into its lines, each into its moves.
std::vector<std::vector<std::string>> listing(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> moves;
    size_t start = 0;
    for (size_t sep; (sep = line.find(", ", start)) != std::string::npos; start = sep + 2)
      moves.push_back(line.substr(start, sep - start));
    moves.push_back(line.substr(start));
    lines.push_back(moves);
  }
  return lines;
}

TEST_F(console, list_shows_six_legal_moves_to_a_line) {
  auto e = ready();
  e->ask("setboard 7k/8/8/8/3N4/8/7P/K7 w - -", WHITE1);  // 13 legal moves
  std::string reply = e->ask("list", WHITE1);
  ASSERT_EQ(reply.substr(reply.size() - std::string(WHITE1).size()), WHITE1);
  auto lines = listing(reply.substr(0, reply.size() - std::string(WHITE1).size()));
  ASSERT_EQ(lines.size(), 3u) << reply;
  EXPECT_EQ(lines[0].size(), 6u);
  EXPECT_EQ(lines[1].size(), 6u);
  EXPECT_EQ(lines[2].size(), 1u);
  std::vector<std::string> all;
  for (auto& l : lines) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Ka2", "Kb1", "Kb2", "Nb3", "Nb5", "Nc2", "Nc6", "Ne2",
                                           "Ne6", "Nf3", "Nf5", "h3", "h4"}));
  EXPECT_EQ(e->ask("clist", WHITE1), "\n" + std::string(WHITE1));
  // No legal move: only the line end.
  e->ask("force", WHITE1);
  e->ask("setboard 7k/5Q2/6K1/8/8/8/8/8 b - -", "Black-To-Move[1]: ");
  EXPECT_EQ(e->ask("list", "Black-To-Move[1]: "), "\nBlack-To-Move[1]: ");
  quit(*e);
}

TEST_F(console, toggles_and_quiet_settings) {
  auto e = ready();
  EXPECT_EQ(e->ask("ponder", WHITE1), " Pondering off\n\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("ponder", WHITE1), " Pondering on\n\n" + std::string(WHITE1));
  EXPECT_EQ(e->ask("setvalue VAR2 1", WHITE1), WHITE1);
  EXPECT_EQ(e->ask("setvalue NO_ROOT_LMR_SCORE 99.9", WHITE1), WHITE1);
  EXPECT_EQ(e->ask("shout", WHITE1), WHITE1);
  EXPECT_EQ(e->ask("nodisplay", WHITE1), WHITE1);
  EXPECT_EQ(e->ask("swap 12 28", WHITE1), "0\n" + std::string(WHITE1));
  std::string score = e->ask("score", WHITE1);
  EXPECT_TRUE(framed(score, "score = ", "\nmaterial = 0\nWhite-To-Move[1]: ")) << score;
  quit(*e);
}

TEST_F(console, takeback_replays_the_game_and_refuses_to_go_past_its_start) {
  auto e = ready();
  EXPECT_EQ(e->ask("takeback", WHITE1), "Error (command not legal now): takeback\n" + std::string(WHITE1));
  e->ask("force", WHITE1);
  e->ask("e4", "Black-To-Move[1]: ");
  e->ask("e5", "White-To-Move[2]: ");
  e->ask("takeback", WHITE1);
  e->ask("save", "File Name : ");
  e->ask("t.gam", "(y/n): ");
  e->ask("n", WHITE1);
  const std::string saved = read_text_file("t.gam");
  EXPECT_NE(saved.find("]\n\n adjourned"), std::string::npos) << saved;
  quit(*e);
}

TEST_F(console, a_word_waiting_after_a_move_is_kept_for_the_next_turn) {
  auto e = ready();
  e->ask("sd 1", WHITE1);
  e->ask("ponder", WHITE1);
  // "ponder" is read while the move is played and waits; the engine's turn must not read the
  // second "ponder" over it.
  e->send("e4 ponder ponder");
  std::string reply = e->expect(" Pondering off\n\n");
  EXPECT_NE(reply.find(" Pondering on\n\n"), std::string::npos) << reply;
  EXPECT_NE(reply.find("1. ... "), std::string::npos) << reply;
  quit(*e);
}

TEST_F(console, a_hint_is_shown_only_when_it_fits_the_position) {
  auto e = ready();
  e->ask("ponder", WHITE1);
  e->ask("sd 3", WHITE1);
  e->ask("e4", "White-To-Move[2]: ");
  e->ask("setboard 7k/8/8/8/8/8/8/K7 w - -", WHITE1);
  e->send("hint");
  EXPECT_EQ(e->expect(WHITE1), WHITE1);  // the hint prompt
  EXPECT_EQ(e->ask("ponder", WHITE1), " Pondering on\n\n" + std::string(WHITE1));
  quit(*e);
}

class saved_game : public console {
 protected:
  // Plays moves in force mode and saves under name with the given header answers.
  std::string save_after(const std::vector<std::string>& setup, const std::vector<std::string>& answers) {
    auto e = ready();
    for (const std::string& line : setup) {
      e->send(line);
      e->expect("-To-Move[");
      e->expect("]: ");
    }
    e->ask("save", "\nFile Name : ");
    e->ask("g.txt", "Custom Header? (y/n): ");
    const char* prompts[] = {"Event: ", "Date: ", "White: ", "Black: "};
    for (size_t i = 0; i < answers.size(); ++i)
      e->ask(answers[i], i + 1 < answers.size() ? prompts[i] : "-To-Move[");
    quit(*e);
    return read_text_file("g.txt");
  }
};

TEST_F(saved_game, files_hold_the_header_and_the_numbered_moves) {
  EXPECT_EQ(save_after({"force", "e4", "e5"}, {"n"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Human ]\n[Black: Corvane ]\n"
            "[Result:  adjourned ]\n\n1. e4 e5  adjourned");
  EXPECT_EQ(save_after({}, {"n"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Human ]\n[Black: Corvane ]\n"
            "[Result:  adjourned ]\n\n adjourned");
  EXPECT_EQ(save_after({"black"}, {"N"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Corvane ]\n[Black: Human ]\n"
            "[Result:  adjourned ]\n\n adjourned");
  EXPECT_EQ(save_after({"force", "e4"}, {"y", "Club", "1.2.2026", "Ann", "Bob"}),
            "[Event: Club ]\n[Date: 1.2.2026 ]\n[White: Ann ]\n[Black: Bob ]\n"
            "[Result:  adjourned ]\n\n1. e4  adjourned");
}

TEST_F(saved_game, lines_break_after_every_eighth_half_move) {
  std::vector<std::string> setup = {"force"};
  for (const char* m : {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Nf6", "d4", "exd4", "cxd4",
                        "Bb4+", "Bd2", "Bxd2+", "Nbxd2", "d5", "exd5", "Nxd5"})
    setup.push_back(m);
  EXPECT_EQ(save_after(setup, {"n"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Human ]\n[Black: Corvane ]\n"
            "[Result:  adjourned ]\n\n"
            "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 \n"
            "5. d4 exd4 6. cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5 \n"
            "9. exd5 Nxd5  adjourned");
}

TEST_F(saved_game, set_up_games_and_results) {
  EXPECT_EQ(save_after({"force", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
                        "e5", "Nf3"},
                       {"n"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Corvane ]\n[Black: Human ]\n"
            "[Result:  adjourned ]\n\ne5 2. Nf3  adjourned");
  EXPECT_EQ(save_after({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "Rd8"}, {"n"}),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Corvane ]\n[Black: Human ]\n"
            "[Result:  1-0 {White Mates} ]\n\n1. Rd8#  1-0 {White Mates}");
}

TEST_F(console, save_reports_a_file_it_cannot_write) {
  auto e = ready();
  e->ask("save", "File Name : ");
  e->ask(dir_ + "/missing/g.txt", "(y/n): ");
  EXPECT_EQ(e->ask("n", WHITE1), "Error (cannot create " + dir_ +
                                     "/missing/g.txt: No such file or directory)\n" + WHITE1);
  quit(*e);
}

TEST_F(console, end_of_input_anywhere_ends_cleanly) {
  const char* inputs[] = {
      "",                      // at the first prompt
      "e4 e5",                 // after moves, without a line end
      "help\n",                // at the help page's Enter
      "save\n",                // at the file name
      "save\ng.txt\n",         // at the header question
      "save\ng.txt\ny\nEv\n",  // in the header answers
      "sd",                    // in a number argument
      "usermove",              // in a word argument
      "edit\n#\nKe1\n",        // in edit mode
      "foo",                   // after an unknown word
  };
  for (const char* in : inputs) {
    SCOPED_TRACE(in);
    auto e = start();
    e->expect(WHITE1);
    e->send_raw(in);
    e->close_input();
    EXPECT_EQ(e->wait_exit(), 0);
    EXPECT_LT(e->output().size(), 20000u);  // nothing parsed again and again
    EXPECT_FALSE(fs::exists(dir_ + "/g.txt"));
    EXPECT_FALSE(fs::exists(dir_ + "/lastgame.gam"));
  }
}

}  // namespace
