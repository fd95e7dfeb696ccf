// The piece letters of move text, shared by every reader of moves (SAN, coordinate notation and
// the games a book is built from).
#ifndef CORVANE_BOARD_MOVE_LETTERS_H
#define CORVANE_BOARD_MOVE_LETTERS_H

#include "board/position.h"

// Piece type of the capital letter that starts a piece move in SAN, 0 for any other character
// (a pawn move, or coordinate text).
inline int san_piece_type(char c) {
  switch (c) {
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    default: return 0;
  }
}

// Piece type of a promotion letter in either case, 0 for any other character.
inline int promotion_type(char c) {
  switch (c) {
    case 'n': case 'N': return KNIGHT;
    case 'b': case 'B': return BISHOP;
    case 'r': case 'R': return ROOK;
    case 'q': case 'Q': return QUEEN;
    default: return 0;
  }
}

#endif
