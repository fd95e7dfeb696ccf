// The bench total at its depth is the search's behaviour signature, kept in the repository.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bench_core.h"

TEST(bench, total_matches_the_recorded_signature) {
  std::ifstream in(CORVANE_BENCH_SIGNATURE);
  std::string word;
  int depth = 0;
  unsigned long long total = 0;
  ASSERT_TRUE(in >> word >> depth && word == "depth");
  ASSERT_TRUE(in >> word >> total && word == "total");
  EXPECT_EQ(depth, int(BENCH_DEPTH));
  EXPECT_EQ(run_bench(depth, false, nullptr), total)
      << "The bench total changed. When the change of search or evaluation behaviour is meant, "
         "write the new total into " CORVANE_BENCH_SIGNATURE " and say so in the commit.";
}
