// Positions for the move-text and generator tests: FEN set-up through the game record, the
// published perft positions, and the legal positions a few plies below them.
#ifndef CORVANE_TESTS_TEXT_FIXTURES_H
#define CORVANE_TESTS_TEXT_FIXTURES_H

#include <string>
#include <vector>

#include "board/position.h"
#include "search/tree.h"

// Sets the game up from a FEN record (the first four fields are read); false when rejected.
bool set_fen(const std::string& fen);
// The position of a FEN record; fails the running test when the record is rejected.
position from_fen(const std::string& fen);

// A search record for the generators, allocated once (it is far too big for the stack).
tree_search* scratch();

// Every legal move of p.
std::vector<move> legal_moves(position& p);

// p and every position reachable from it in 1..plies legal half-moves, depth first.
std::vector<position> tree_positions(const position& p, int plies);

// The published perft positions, plus a Chess960 set-up and an en-passant position.
extern const char* const PERFT_FENS[];
extern const int PERFT_FEN_COUNT;

// Coordinate text of a move: from and to squares, and the lower-case promotion letter.
std::string coordinate_text(const move& m);

#endif
