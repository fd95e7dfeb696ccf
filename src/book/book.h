// The opening book: book files and lookup, the choice of a book move, building a book from PGN
// and the book editor.
#ifndef CORVANE_BOOK_BOOK_H
#define CORVANE_BOOK_BOOK_H

#include "book/book_build.h"
#include "book/book_choice.h"
#include "book/book_edit.h"
#include "book/book_file.h"

#endif
