// Messages of the console's test-suite dialogue that end a run before it starts: each ends its
// line, so the prompt that follows stands on a line of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine_driver.h"
#include "engine_folder.h"

namespace {

const char WHITE1[] = "White-To-Move[1]: ";

class dialogue_lines : public engine_folder_test {
 protected:
  dialogue_lines() : engine_folder_test("corvane") {}
};

TEST_F(dialogue_lines, a_suite_that_cannot_run_is_said_on_a_line_before_the_prompt) {
  struct dialogue_case {
    const char* suite;
    const char* results;
    const char* seconds;
    const char* said;
    bool unix_only;  // a FIFO or a device, which a Windows build (run under wine) has not
  };
  const dialogue_case cases[] = {
      {"missing.epd", "x.ans", "0.5", "\nUnable to open file. \n", false},
      {"one.epd", "one.epd", "0.5", "\nThe results file is the test suite itself. \n", false},
      {"one.epd", "no/such/folder/x.ans", "0.5",
       "\nUnable to open results file. no/such/folder/x.ans: No such file or directory\n", false},
      // Only regular files: a FIFO or a device would hold the run.
      {"fifo.epd", "x.ans", "0.5", "\nUnable to read file fifo.epd: a FIFO, not a file\n", true},
      {"/dev/zero", "x.ans", "0.5",
       "\nUnable to read file /dev/zero: a character device, not a file\n", true},
      // A file that is there but cannot be opened is said with the reason.
      {"loop.epd", "x.ans", "0.5",
       "\nUnable to read file loop.epd: Too many levels of symbolic links\n", true},
      {"one.epd", "fifo.ans", "0.5",
       "\nUnable to open results file. fifo.ans: a FIFO, not a file\n", true},
      {"one.epd", "x.ans", "soon", "\nNot a search time. \n", false},
  };
  const char* crlf = std::getenv("CORVANE_TEST_CRLF");
  const bool windows = crlf != nullptr && std::string(crlf) == "1";
  write_file("search.par", "LOG 0\n");
  write_file("one.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n");
  ASSERT_EQ(mkfifo((dir_ + "/fifo.epd").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_ + "/fifo.ans").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop.epd", (dir_ + "/loop.epd").c_str()), 0);
  auto e = start();
  ASSERT_FALSE(e->expect(WHITE1).empty()) << e->output();
  for (const dialogue_case& c : cases) {
    if (windows && c.unix_only) continue;
    SCOPED_TRACE(std::string(c.suite) + " " + c.results + " " + c.seconds);
    e->ask("testsuite", "\nEnter file name for test suite in EPD format: ");
    e->ask(c.suite, "\nEnter file name for test results: ");
    e->ask(c.results, "\nInteractive run? (y/n): ");
    e->ask("n", "\nEnter search time per move: ");
    const std::string out = e->ask(c.seconds, WHITE1);
    const std::string end = c.said + std::string(WHITE1);
    EXPECT_EQ(out.substr(out.size() < end.size() ? 0 : out.size() - end.size()), end);
  }
  quit(*e);
}

// A results file whose writes fail (here at a file size limit, as on a full disk) is said once,
// with the reason, and the run goes on over the whole suite on the console.
TEST_F(dialogue_lines, a_results_file_that_cannot_be_written_is_said) {
  const char* crlf = std::getenv("CORVANE_TEST_CRLF");
  if (crlf != nullptr && std::string(crlf) == "1") GTEST_SKIP() << "no file size limit in wine";
  write_file("search.par", "LOG 0\n");
  write_file("two.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\nk7/8/1K6/8/8/8/8/7R w - - bm Rh8#;\n");
  engine_driver e("/bin/sh", {"-c", "ulimit -f 0 && trap '' XFSZ && exec ./corvane test two.epd "
                                    "x.ans 0.1"},
                  dir_, {}, engine_driver::as_given);
  const std::string out = e.expect("No more test positions.\n");
  const std::string said = "\nUnable to write results file. x.ans: File too large\n";
  EXPECT_NE(out.find(said), std::string::npos) << out;
  EXPECT_EQ(out.find(said), out.rfind(said)) << out;
  EXPECT_NE(out.find("Right = 2/2"), std::string::npos) << out;
  EXPECT_EQ(e.wait_exit(), 0);
}

}  // namespace
