#include "book/book.h"

// No book files are read yet: every position is out of book.
move opening_book(uint64_t, position, game_rec*) { return move(); }
