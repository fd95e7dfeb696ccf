#include <gtest/gtest.h>

#include <string>

#include "engine_driver.h"

namespace {

TEST(console, end_of_input_at_start_ends_cleanly) {
  engine_driver engine(CORVANE_BINARY);
  ASSERT_TRUE(engine.started());
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
