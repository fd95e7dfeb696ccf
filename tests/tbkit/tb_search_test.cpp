/*
 * Sweeps the four endings at every 61st index, a quicker sample.
 */
#include "tb_sweep.h"

TEST_F(tb_sweep_test, values_follow_from_the_moves_in_a_sample_of_positions) {
  for (char piece : {'q', 'r', 'b', 'n'}) {
    SCOPED_TRACE(piece);
    EXPECT_GT(check_ending(piece, 61, ts.get()), 4000);
  }
}
