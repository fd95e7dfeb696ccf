// The opening book.
#ifndef CORVANE_BOOK_BOOK_H
#define CORVANE_BOOK_BOOK_H

#include <cstdint>

#include "board/position.h"

// A book move for the position, or 0 when the books give none.
move opening_book(uint64_t key, position p, game_rec* g);

#endif
