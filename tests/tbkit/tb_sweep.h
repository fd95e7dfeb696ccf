// The tables against the engine's own moves: every value the adapter gives must follow from the
// values of the positions one legal move away, generated and played by the board code.
#ifndef CORVANE_TESTS_TBKIT_TB_SWEEP_H
#define CORVANE_TESTS_TBKIT_TB_SWEEP_H

#include <gtest/gtest.h>

#include <memory>

#include "board/position.h"
#include "control/settings.h"
#include "search/tree.h"
#include "tb_fixture.h"
#include "tbkit/tbkit.h"

// Checks the positions of the ending of a king and piece (a lower-case letter) against a king
// whose table index is a multiple of stride, with the strong side White or Black; returns how
// many were checked. A value must be one ply worse than the best value after a move:
// max(-child) - 1 for wins and losses, 0 for draws; mated and stalemated positions score as such.
// Reports the first mismatch as a test failure.
int check_ending(char piece, int stride, tree_search* ts);

class tb_sweep_test : public ::testing::Test {
 protected:
  tb_dir marked{true};
  int saved_egtb = EGTB;
  std::unique_ptr<tree_search> ts = std::make_unique<tree_search>();
  void SetUp() override {
    gen_check_table();
    EGTB = IInitializeTb(marked.path.c_str());
  }
  void TearDown() override { EGTB = saved_egtb; }
};

#endif
