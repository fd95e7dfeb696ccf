// The book editor: a console dialogue over one book file and the current position. It lists the
// position's book moves with the share at which each is played, shows a move's record, searches
// the position after it on request, sets a new share (from which the raw score is worked out),
// gambit flag, wins and losses, and adds a record for a move the book lacks.
#ifndef CORVANE_BOOK_BOOK_EDIT_H
#define CORVANE_BOOK_BOOK_EDIT_H

#include <cstdint>
#include <string>

#include "board/position.h"
#include "book/book_file.h"

// Runs the dialogue on *p, which it does not change; returns when the user quits.
void edit_book(uint64_t key, position* p);

// Writes the book file name again with r inserted in key order, through a temporary file renamed
// over it; false (the book unchanged) when that fails, with *error (when given) saying why.
bool insert_book_record(const std::string& name, const book_rec& r, std::string* error = nullptr);

#endif
