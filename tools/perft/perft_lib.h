// Counting the leaves of the move tree to a fixed depth, for checking move generation and
// making against published counts.
#ifndef CORVANE_TOOLS_PERFT_LIB_H
#define CORVANE_TOOLS_PERFT_LIB_H

#include <cstdint>

#include "board/position.h"

// Leaves at `depth` plies below p: the moves that exec_move accepts at the last ply.
uint64_t perft(position& p, int depth);

// Sets the global game up from a FEN text (placement, side, castling, en passant; further
// fields are ignored). Returns 1 when the position was accepted.
int setup_fen(const char* fen);

// Writes m in coordinate notation (e2e4, e7e8q) into out, which holds at least 6 characters.
void coordinate_text(move m, char* out);

#endif
