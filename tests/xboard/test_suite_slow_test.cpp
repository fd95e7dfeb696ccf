// The EPD test-suite runner on suites that take a while: positions whose best move is certain,
// searched for seconds each, and a suite long enough for the table of solve times.
#include <gtest/gtest.h>

#include <string>

#include "../e2e/engine_driver.h"
#include "suite_helpers.h"

namespace {

using namespace suite_test;

TEST(test_suite, certain_positions_are_all_right) {
  temp_dir dir;
  const std::string suite = std::string(CORVANE_TEST_DATA) + "/certain.epd";
  int status = -1;
  const std::string out = run_suite(dir, suite, "certain.ans", "2", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\n--------------------*** " + suite + " ***--------------------\n"),
            std::string::npos);
  EXPECT_NE(out.find("Right = 8/8 "), std::string::npos) << out;
  EXPECT_NE(out.find("\nNo more test positions.\n"), std::string::npos);
  // The am record lists the move to avoid like a best move.
  EXPECT_NE(out.find("\nWhite to Move  Book Move(s): Qxd4\n  Test Position:  \"avoid.poisoned_pawn\";\b "),
            std::string::npos) << out;
  EXPECT_NE(out.find("\nBlack to Move  Book Move(s): Rg1+\n"), std::string::npos);
  const std::string results = dir.read("certain.ans");
  EXPECT_EQ(count_of(results, " Smove: "), 8) << results;
  EXPECT_NE(results.find("\n \"mate1.back_rank\"; Smove: Ra8# Stime = "), std::string::npos) << results;
  EXPECT_NE(results.find(" Right = 8/8 Total NPS = "), std::string::npos);
}


TEST(test_suite, wac_table_covers_the_first_300_positions) {
  temp_dir dir;
  std::string suite;
  for (int i = 0; i < 301; i++) suite += MATE_IN_ONE;
  dir.write("wac.epd", suite);
  const std::string out = run_suite(dir, "wac.epd", "wac.ans", "0.01");
  EXPECT_NE(out.find("Right = 301/301 "), std::string::npos);
  const std::string header =
      "           0    20    40    60    80   100   120   140   160   180   200   220   240   260   280\n"
      "      -------------------------------------------------------------------------------------------\n";
  EXPECT_NE(out.find("\nNo more test positions.\n" + header + "   1 |     0     0"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  20 |     0"), std::string::npos);
  // In the results file the table follows the last record after one line end.
  const std::string results = dir.read("wac.ans");
  const size_t table = results.find("\n" + header);
  ASSERT_NE(table, std::string::npos);
  EXPECT_LT(results.rfind(" Smove: "), table);
  EXPECT_EQ(results.find('\n', results.rfind(" Smove: ")), table);
}


}  // namespace
