// The console's probe command on the engine binary, with and without the tablebase directory.
#include <gtest/gtest.h>

#include <string>

#include "engine_driver.h"
#include "tb_fixture.h"

namespace {

// Each answer follows the console prompt, which ends in ": ".
TEST(tb_e2e, probe_prints_the_tablebase_score_of_the_game_position) {
  tb_dir tables(true), work(false);
  engine_driver engine(CORVANE_BINARY, {}, work.path, {"NALIMOV_PATH=" + tables.path});
  ASSERT_TRUE(engine.started());
  // The start position has far too many men: no answer, and nothing written out of bounds.
  engine.ask("probe", ": -1\n");
  EXPECT_FALSE(engine.failed());
  engine.send("setboard 8/8/8/4k3/8/8/8/KQ6 w - -");
  engine.ask("probe", ": 9999982\n");  // mate in 9
  EXPECT_FALSE(engine.failed());
  engine.send("setboard kq6/8/8/8/4K3/8/8/8 b - -");
  engine.ask("probe", ": 9999982\n");  // the same with the colours exchanged
  EXPECT_FALSE(engine.failed());
  engine.send("setboard 8/8/8/4k3/8/8/8/KQ6 b - -");
  engine.ask("probe", ": -9999982\n");
  EXPECT_FALSE(engine.failed());
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(tb_e2e, without_the_marker_file_nothing_is_probed) {
  tb_dir tables(false), work(false);
  engine_driver engine(CORVANE_BINARY, {}, work.path, {"NALIMOV_PATH=" + tables.path});
  ASSERT_TRUE(engine.started());
  engine.send("setboard 8/8/8/4k3/8/8/8/KQ6 w - -");
  engine.ask("probe", ": -1\n");
  EXPECT_FALSE(engine.failed());
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

}  // namespace
