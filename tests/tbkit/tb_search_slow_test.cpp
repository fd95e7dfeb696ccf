/*
 * Sweeps the four endings with stride 1, visiting every index.
 */
#include "tb_sweep.h"

TEST_F(tb_sweep_test, values_follow_from_the_moves_in_every_position) {
  for (char piece : {'q', 'r', 'b', 'n'}) {
    SCOPED_TRACE(piece);
    EXPECT_GT(check_ending(piece, 1, ts.get()), 300000);
  }
}
