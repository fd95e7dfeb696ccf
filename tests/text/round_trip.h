// The move-text round trip over the perft trees, shared by the everyday and the slow tests.
#ifndef CORVANE_TESTS_TEXT_ROUND_TRIP_H
#define CORVANE_TESTS_TEXT_ROUND_TRIP_H

// For every legal move of every position within plies half-moves of the perft positions: its
// SAN and its coordinate text read back as the move, and its check mark fits the position after.
// Returns the number of mating moves met.
int check_round_trips(int plies);

#endif
