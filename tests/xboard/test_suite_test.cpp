// The EPD test-suite runner, driven through the real engine: the `test` argument and the console
// `testsuite` dialogue, on small suites.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "../e2e/engine_driver.h"
#include "suite_helpers.h"

namespace {

using namespace suite_test;
TEST(test_suite, short_suites_no_table_and_record_forms) {
  temp_dir dir;
  // Named wac.epd but shorter than 300 positions: no table. The records: one without an id, one
  // with FEN counters, a blank line, and a last line ending in a line end.
  dir.write("wac.epd",
            "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n"
            "\n"
            "k7/8/1K6/8/8/8/8/7R w - - 0 1 bm Rh8#; id \"counters\";\n");
  const std::string out = run_suite(dir, "wac.epd", "wac.ans", "0.5");
  EXPECT_NE(out.find("Right = 2/2 "), std::string::npos) << out;
  EXPECT_EQ(out.find("/3 "), std::string::npos) << out;
  EXPECT_EQ(out.find("-----------------------------------"), std::string::npos);
  EXPECT_EQ(count_of(dir.read("wac.ans"), " Smove: "), 2);
  // A "*" ends the suite; a record that is no position is skipped with a message.
  dir.write("star.epd", std::string("8/8/8/8/8/8/8/K6K w - - bm Kb1; id \"two kings\";\n") +
                            MATE_IN_ONE + "*\n" + MATE_IN_ONE);
  const std::string star = run_suite(dir, "star.epd", "star.ans", "0.5");
  EXPECT_NE(star.find("Right = 1/1 "), std::string::npos) << star;
  EXPECT_EQ(star.find("/2 "), std::string::npos) << star;
  EXPECT_NE(star.find("\nNo more test positions.\n"), std::string::npos);
}

// A record that holds a NUL character is skipped whole with a message, not cut at the NUL to
// the record before it.
TEST(test_suite, a_record_holding_a_nul_is_skipped) {
  using namespace std::string_literals;
  temp_dir dir;
  dir.write("zero.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\0 id \"cut\";\n"s + MATE_IN_ONE);
  const std::string out = run_suite(dir, "zero.epd", "zero.ans", "0.5");
  EXPECT_NE(out.find("\nSkipped a record that holds a NUL character\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Right = 1/1 "), std::string::npos) << out;
}

// A record longer than the runner keeps of a line is skipped whole with a message, not cut to
// another record: here the cut would drop the mate from the best moves, leaving Rb1 alone.
TEST(test_suite, a_record_too_long_to_keep_is_skipped) {
  temp_dir dir;
  dir.write("long.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Rb1" + std::string(70000, ' ') +
                            " Ra8#; id \"long\";\n" + MATE_IN_ONE);
  const std::string out = run_suite(dir, "long.epd", "long.ans", "0.5");
  EXPECT_NE(out.find("\nSkipped a record too long to keep\n"), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find("Right = 1/1 "), std::string::npos) << out.substr(0, 2000);
}

// The name of file in the working folder, written with as many "./" in front as make it 4,095
// characters long, the longest name the runner keeps.
std::string longest_name_of(const std::string& file) {
  std::string name;
  while (name.size() + file.size() < 4095) name += "./";
  return name + file;
}

// A name too long for the runner's buffer is refused, never cut to the name of another file:
// here the cut name would be r.ans in the suite's folder.
TEST(test_suite, a_name_too_long_is_refused_not_cut) {
  temp_dir dir;
  dir.write("one.epd", MATE_IN_ONE);
  const std::string results = longest_name_of("r.ans");
  ASSERT_EQ(results.size(), 4095u);
  const std::string out = run_suite(dir, "one.epd", results + "junk", "0.5");
  EXPECT_NE(out.find("\nFile name too long. \n"), std::string::npos) << out.substr(0, 200);
  EXPECT_FALSE(std::ifstream(dir.file("r.ans")).good());
}

// The longest name the buffer keeps is taken as it stands.
TEST(test_suite, the_longest_name_that_fits_is_taken) {
  temp_dir dir;
  dir.write("one.epd", MATE_IN_ONE);
  const std::string results = longest_name_of("r.ans");
  ASSERT_EQ(results.size(), 4095u);
  const std::string out = run_suite(dir, "one.epd", results, "0.5");
  EXPECT_EQ(out.find("File name too long"), std::string::npos) << out.substr(0, 200);
  EXPECT_NE(dir.read("r.ans").find(" Smove: "), std::string::npos) << out.substr(0, 200);
}

TEST(test_suite, files_that_cannot_be_used) {
  temp_dir dir;
  dir.write("one.epd", MATE_IN_ONE);
  // The results file is the suite itself, under its own or another name: refused, suite kept.
  for (const std::string& results : {std::string("one.epd"), std::string("./one.epd"), dir.file("one.epd")}) {
    const std::string out = run_suite(dir, "one.epd", results, "0.5");
    EXPECT_EQ(out.find("Searched Move"), std::string::npos) << out;
    EXPECT_EQ(dir.read("one.epd"), MATE_IN_ONE);
  }
  std::string out = run_suite(dir, "missing.epd", "x.ans", "0.5");
  EXPECT_NE(out.find("\nUnable to open file. "), std::string::npos) << out;
  out = run_suite(dir, "one.epd", "no/such/dir/x.ans", "0.5");
  EXPECT_NE(out.find("\nUnable to open results file. "), std::string::npos) << out;
  // A folder opens but cannot be read: that is said, not taken for the end of the suite, and no
  // results file is made.
  ASSERT_EQ(mkdir(dir.file("folder.epd").c_str(), 0700), 0);
  out = run_suite(dir, "folder.epd", "folder.ans", "0.5");
  EXPECT_NE(out.find("\nUnable to read file folder.epd: Is a directory\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("No more test positions"), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(dir.file("folder.ans")).good());
  // Garbage lines never crash the runner.
  dir.write("junk.epd", std::string(3000, 'x') + "\n/ / / /\nw\n" + std::string(500, ';') + "\n");
  int status = -1;
  out = run_suite(dir, "junk.epd", "junk.ans", "0.5", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\nNo more test positions.\n"), std::string::npos) << out;
}

TEST(test_suite, console_dialogue_and_end_of_input) {
  temp_dir dir;
  dir.write("one.epd", std::string(MATE_IN_ONE) + MATE_IN_ONE);
  {
    // Non-interactive: names, "n", seconds.
    engine_driver engine(CORVANE_BINARY, {}, dir.path);
    engine.expect("White-To-Move[1]: ");
    engine.ask("testsuite", "\nEnter file name for test suite in EPD format: ");
    engine.ask("one.epd", "\nEnter file name for test results: ");
    engine.ask("one.ans", "\nInteractive run? (y/n): ");
    engine.ask("n", "\nEnter search time per move: ");
    const std::string out = engine.ask("0.5", "\nNo more test positions.\n", 60);
    EXPECT_NE(out.find("Right = 2/2 "), std::string::npos) << out;
    engine.expect("White-To-Move[1]: ");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  {
    // Interactive: search, search again, then the input ends: the run and the program end.
    engine_driver engine(CORVANE_BINARY, {}, dir.path);
    engine.expect("White-To-Move[1]: ");
    engine.send("testsuite");
    engine.send("one.epd");
    engine.send("one.ans");
    engine.ask("y", "Press 's' to search, 'n' for the next position, 'q' to exit: ");
    engine.ask("s", "Please enter a search time (in seconds): ");
    engine.ask("0.2", "Press 's' to search again, 'n' for the next position, 'q' to exit: ", 60);
    engine.ask("s", "Press 's' to search again, 'n' for the next position, 'q' to exit: ", 60);
    EXPECT_NE(engine.output().find("Right = 2/2 "), std::string::npos);
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(30), 0);
    EXPECT_EQ(count_of(dir.read("one.ans"), " Smove: "), 2);
  }
  {
    // A folder named in the dialogue: the same message, and the program goes on.
    engine_driver engine(CORVANE_BINARY, {}, dir.path);
    engine.expect("White-To-Move[1]: ");
    engine.send("testsuite");
    engine.send(dir.path);
    engine.send("folder.ans");
    engine.ask("n", "\nEnter search time per move: ");
    const std::string out = engine.ask("1", "White-To-Move[1]: ");
    EXPECT_NE(out.find("\nUnable to read file " + dir.path + ": Is a directory\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("No more test positions"), std::string::npos) << out;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  {
    // "n" skips a position without counting it; "q" ends the run.
    engine_driver engine(CORVANE_BINARY, {}, dir.path);
    engine.expect("White-To-Move[1]: ");
    engine.send("testsuite");
    engine.send("one.epd");
    engine.send("one.ans");
    engine.ask("y", "'q' to exit: ");
    engine.ask("n", "'q' to exit: ");
    engine.ask("q", "White-To-Move[1]: ");
    EXPECT_EQ(engine.output().find("Searched Move"), std::string::npos);
    EXPECT_EQ(engine.output().find("No more test positions"), std::string::npos);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
  }
}

}  // namespace
