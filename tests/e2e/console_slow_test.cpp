// The console's move-generation benchmark: about ten seconds of work.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine_driver.h"

namespace {

TEST(console_slow, performance_prints_its_two_lines) {
  engine_driver e(CORVANE_BINARY, {}, "/tmp");
  e.expect("White-To-Move[1]: ");
  std::string reply = e.ask("performance", "White-To-Move[1]: ", 300);
  unsigned long long generated = 0, made = 0;
  double seconds1 = 0, seconds2 = 0;
  int end = 0;
  ASSERT_EQ(std::sscanf(reply.c_str(),
                        "Generated %llu moves in %lf seconds\n"
                        "Generated/Made/Unmade %llu moves in %lf seconds\n%n",
                        &generated, &seconds1, &made, &seconds2, &end),
            4)
      << reply;
  EXPECT_EQ(reply.substr(static_cast<size_t>(end)), "White-To-Move[1]: ");
  EXPECT_GE(generated, 1001u * 20);  // at least one batch of the start position's 20 moves
  EXPECT_GE(made, 1001u * 20);
  std::printf("%s\n", reply.c_str());
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

}  // namespace
