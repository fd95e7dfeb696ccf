// Messages of the console's test-suite dialogue that end a run before it starts: each ends its
// line, so the prompt that follows stands on a line of its own.
#include <gtest/gtest.h>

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
  };
  const dialogue_case cases[] = {
      {"missing.epd", "x.ans", "0.5", "\nUnable to open file. \n"},
      {"one.epd", "one.epd", "0.5", "\nThe results file is the test suite itself. \n"},
      {"one.epd", "no/such/folder/x.ans", "0.5", "\nUnable to open results file. \n"},
      {"one.epd", "x.ans", "soon", "\nNot a search time. \n"},
  };
  write_file("search.par", "LOG 0\n");
  write_file("one.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n");
  auto e = start();
  ASSERT_FALSE(e->expect(WHITE1).empty()) << e->output();
  for (const dialogue_case& c : cases) {
    SCOPED_TRACE(std::string(c.suite) + " " + c.results + " " + c.seconds);
    e->ask("testsuite", "\nEnter file name for test suite in EPD format: ");
    e->ask(c.suite, "\nEnter file name for test results: ");
    e->ask(c.results, "\nInteractive run? (y/n): ");
    e->ask("n", "\nEnter search time per move: ");
    const std::string out = e->ask(c.seconds, WHITE1);
    EXPECT_EQ(out.substr(out.size() - std::string(c.said).size() - std::string(WHITE1).size()),
              c.said + std::string(WHITE1));
  }
  quit(*e);
}

}  // namespace
