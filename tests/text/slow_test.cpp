// The move-text round trip one ply deeper, where the perft trees reach their first mates.
#include <gtest/gtest.h>

#include "round_trip.h"

TEST(move_text_slow, round_trips_every_legal_move_three_plies_deep) {
  EXPECT_GT(check_round_trips(2), 0);
}
