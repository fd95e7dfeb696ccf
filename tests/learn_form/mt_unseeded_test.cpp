// A draw before any seeding seeds the generator with 4357 first. This executable links nothing
// but the generator from the learning core, so no start-up code has drawn from it yet.
#include <gtest/gtest.h>

#include "board/position.h"

TEST(mt19937_unseeded, first_draw_behaves_as_after_seed_4357) {
  EXPECT_EQ(genrand_word(), 0xd13c8af5u);
  EXPECT_EQ(genrand_word(), 0xffc27482u);
  sgenrand(4357);
  EXPECT_EQ(genrand_word(), 0xd13c8af5u);
}
