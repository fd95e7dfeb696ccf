// The learning program's own texts, driven through standard input and output one line at a time:
// banner and size lines, the xboard answer and feature block, the commands it has and has not,
// the help line, and the protocol words it takes without effect.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "engine_folder.h"

namespace fs = std::filesystem;

namespace {

const char NO_PAR[] = "Error(NoParFile--Using defaults)";
const char WHITE1[] = "White-To-Move[1]: ";
const char BANNER[] = "\nCorvane v6.2, a chess engine for the console and xboard interfaces.\n";
const char FEATURES[] =
    "feature setboard=1\n"
    "feature playother=1\n"
    "feature usermove=1\n"
    "feature ics=1\n"
    "feature variants=\"normal\"\n"
    "feature analyze=1\n"
    "feature myname=\"Corvane v6.2\"\n"
    "feature reuse=0\n"
    "feature option=\"Playing Strength -slider 100 1 100\"\n"
    "feature ping=1\n"
    "feature done=1\n";

std::string sizes(unsigned long long tab, unsigned long long pawn) {
  return "Hash size = " + std::to_string(tab) + " buckets of 4 entries, " + std::to_string(tab * 96) +
         " bytes\nPawn size = " + std::to_string(pawn) + " individual entries, " +
         std::to_string(pawn * 24) + " bytes\n\n";
}

// Each test runs the program in a folder of its own, through a link named corvane-learn there.
class learning_texts : public engine_folder_test {
 protected:
  learning_texts() : engine_folder_test("corvane-learn") {}

  std::unique_ptr<engine_driver> ready() {
    auto e = start();
    EXPECT_FALSE(e->expect(WHITE1).empty());
    return e;
  }
};

TEST_F(learning_texts, banner_names_the_release_and_two_table_sizes) {
  struct banner_case {
    std::vector<std::string> args;
    const char* par;  // search.par contents, nullptr for none
    unsigned long long tab, pawn;
  } cases[] = {
      {{}, nullptr, 131072, 131072},
      {{"hash", "64"}, nullptr, 524288, 524288},
      {{"hash", "0"}, nullptr, 8192, 8192},  // the floor, without a message
      {{}, "HASH -2\n", 16384, 16384},
  };
  for (const banner_case& c : cases) {
    SCOPED_TRACE(c.par ? c.par : (c.args.empty() ? "default" : c.args[1]));
    fs::remove(dir_ + "/search.par");
    if (c.par) write_file("search.par", c.par);
    auto e = start(c.args);
    e->expect(WHITE1);
    const std::string& out = e->output();
    EXPECT_EQ(out.find(NO_PAR) == std::string::npos, c.par != nullptr) << out;
    EXPECT_NE(out.find(std::string(BANNER)), std::string::npos) << out;
    EXPECT_NE(out.find(sizes(c.tab, c.pawn) + "Type 'help' for a list of commands.\n" + WHITE1),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Score size"), std::string::npos);
    EXPECT_EQ(out.find("Minimum"), std::string::npos);
    quit(*e);
  }
}

TEST_F(learning_texts, log_header_names_the_release_with_its_build_suffix) {
  write_file("search.par", "LOG 1\n");
  auto e = ready();
  quit(*e);
  std::ifstream in(dir_ + "/run_001.log", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log,
            "===============================\n=\n= Log file for Corvane v6.2L\n=\n"
            "===============================\nWhite-To-Move[1]: quit\n");
}

TEST_F(learning_texts, xboard_answer_stands_on_a_line_of_its_own) {
  {
    // After the console prompt: a new line first.
    auto e = ready();
    EXPECT_EQ(e->ask("xboard", "feature done=0\n"), "\nfeature done=0\n");
    // Each time the word comes, and in xboard mode without a prompt before it.
    EXPECT_EQ(e->ask("xboard", "feature done=0\n"), "feature done=0\n");
    EXPECT_EQ(e->ask("protover 2", "feature done=1\n"), FEATURES);
    quit(*e);
  }
  {
    // Behind the unended missing-parameter-file message.
    auto e = start({"xb"});
    e->send("xboard");
    e->expect("feature done=0\n");
    EXPECT_EQ(e->output(), std::string(NO_PAR) + "\nfeature done=0\n");
    quit(*e);
  }
  {
    write_file("search.par", "LOG 0\n");
    auto e = start({"xb"});
    e->send("xboard");
    e->expect("feature done=0\n");
    EXPECT_EQ(e->output(), "feature done=0\n");
    quit(*e);
  }
}

// In xboard mode every start-up message stands on a line of its own, the missing-parameter-file
// message too, and the first answer to the interface on the next: with no search.par and no
// score file, and with a score file that cannot then be written (a link to a folder that does not
// exist stands in its place).
TEST_F(learning_texts, start_up_messages_in_xboard_mode_end_their_lines) {
  const std::string no_file =
      "Error(No SCORES_FILE file, using defaults and creating a new one)\n";
  struct start_case {
    const char* what;
    bool blocked;  // the new score file cannot be written
    std::string said;
  };
  const start_case cases[] = {
      {"a new score file", false, std::string(NO_PAR) + "\n" + no_file},
      {"a score file that cannot be written", true,
       std::string(NO_PAR) + "\n" + no_file + "Error(NoScoreFile--cannot replace " + dir_ +
           "/score.par: No such file or directory)\n"},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/score.par");
    if (c.blocked) fs::create_symlink(dir_ + "/missing/score.par", dir_ + "/score.par");
    auto e = start({"xb"});
    e->send("xboard");
    e->send("protover 2");
    e->expect("feature done=1\n");
    EXPECT_EQ(e->output(), c.said + "feature done=0\n" + FEATURES);
    quit(*e);
  }
}

TEST_F(learning_texts, console_commands_of_this_form) {
  struct reply_case {
    const char* line;
    const char* reply;  // everything up to the next prompt
  } cases[] = {
      {"hash 2", " Hash size = 16384 buckets of 4 entries, 1572864 bytes\n"
                 " Pawn size = 16384 individual entries, 393216 bytes\n\n"},
      {"hash 0", " Hash size = 8192 buckets of 4 entries, 786432 bytes\n"
                 " Pawn size = 8192 individual entries, 196608 bytes\n\n"},
      {"memory 32", "Error (unknown command): memory\n"},
      {"variant normal", ""},
      {"level 0 1 0", ""},
  };
  auto e = ready();
  for (const reply_case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(e->ask(c.line, WHITE1), std::string(c.reply) + WHITE1);
  }
  // The computer's clock with its fraction on the board's third rank.
  const std::string board = e->ask("display", WHITE1);
  EXPECT_NE(board.find("   Computer time: 60.00 seconds"), std::string::npos) << board;
  e->send("help");
  e->expect("remaining commands: ");
  const std::string page = e->ask("", WHITE1);
  EXPECT_NE(page.find("\n   ponder         -> toggle pondering"
                      "\n   hash n         -> set hash table size to n Mbytes"
                      "\n   build "),
            std::string::npos)
      << page;
  quit(*e);
}

TEST_F(learning_texts, protocol_words_without_effect_and_a_whole_increment) {
  write_file("search.par", "LOG 0\n");
  auto e = start({"xb"});
  e->send("xboard");
  e->expect("feature done=0\n");
  // "?", ".", "0" and "1" are taken silently; the fraction of an increment is read with it and
  // never left behind as a word; hash is a console command only.
  for (const char* line : {"?", ".", "0", "1", "level 40 5 0.5", "level 0 2 3.75"}) {
    SCOPED_TRACE(line);
    e->send(line);
    EXPECT_EQ(e->ask("ping 5", "pong 5\n"), "pong 5\n");
  }
  EXPECT_EQ(e->ask("hash 8", "\n"), "Error (unknown command): hash\n");
  EXPECT_EQ(e->ask("memory 8", "\n"), "Error (unknown command): memory\n");
  quit(*e);
}

// A score file that cannot be read (a folder in its place) is reported once, with its reason,
// though the program's folder is also the working one; the program goes on with the built-in
// weights. The board window's program does the same in its test run, which needs no display.
TEST_F(learning_texts, a_score_file_that_cannot_be_read_ends_no_start_up) {
  const std::string unread_tail =
      "score.par: Is a directory)\n"
      "Error(SCORES_FILE not read, using defaults; learning will not write it)\n";
  const std::string unread = "Error(Can't read SCORES_FILE " + dir_ + "/" + unread_tail;
  fs::create_directory(dir_ + "/score.par");
  write_file("search.par", "LOG 0\n");
  auto e = start();
  e->expect(WHITE1);
  EXPECT_EQ(e->output().rfind(unread + BANNER, 0), 0u) << e->output();
  quit(*e);
  EXPECT_TRUE(fs::is_directory(dir_ + "/score.par"));
#ifdef CORVANE_GUI_BINARY
  fs::create_symlink(CORVANE_GUI_BINARY, dir_ + "/corvane-gui");
  write_file("one.epd", "4k3/8/8/8/8/8/8/4K2R w K - bm Rh8+;\n");
  engine_driver gui(dir_ + "/corvane-gui", {"test", "one.epd", "results.txt", "1"}, dir_,
                    {"DISPLAY="});
  EXPECT_EQ(gui.wait_exit(60), 0) << gui.output();
  // Run from a folder of its own, it finds the folder in the working directory.
  EXPECT_EQ(gui.output().rfind("Error(Can't read SCORES_FILE " + unread_tail, 0), 0u)
      << gui.output();
  EXPECT_TRUE(fs::exists(dir_ + "/results.txt"));
#endif
}

}  // namespace
