// Building a book from a PGN file. Every game is replayed from the start position; each position
// reached within the line depth gets a record counting how often it was reached and, in games the
// engine itself played, how often the engine won or lost after it. The records are collected in a
// buffer of a bounded size; each full buffer is sorted into a chunk file of a private temporary
// folder, and the chunks are merged, equal keys summed, into the book.
#ifndef CORVANE_BOOK_BOOK_BUILD_H
#define CORVANE_BOOK_BOOK_BUILD_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/position.h"
#include "book/book_file.h"

struct build_options {
  bool start_book = false;   // count only the moves marked "!", depth 60, minimum 1
  int depth = 60;            // half-moves counted per game
  int min_count = 1;         // smallest score a record needs to be kept
  int buffer_records = 50000;
  int max_chunks = 1000;     // chunks written before the rest of the input is left unread
  int merge_fan_in = 64;     // chunks merged at once; more are merged in passes
};

// Reads a move of PGN move text (SAN, with or without its check and annotation marks, or
// coordinate text) against p: the one legal move of p that the text names, with *after the
// position it leads to; no move when the text names none or more than one. p's moves are
// generated only when p is in check or the text names castling.
move read_pgn_move(const position& p, const char* text, position* after);

// Why no book may be built with these options, or null: a line depth below 1 counts no move, and
// in the console form a minimum count above the largest score keeps no record; either would write
// an empty book over the old one. The text ends with a line end.
const char* build_options_fault(const build_options& options);

// Builds the book out from the PGN text of in (size bytes, for the progress lines), replaying the
// games from start. Prints the progress and any failure in one line; on failure (options refused
// included) no book is written and an existing file out is left as it was. Returns true when the
// book was written.
bool build_book_from(std::FILE* in, int64_t size, const std::string& out, const position& start,
                     const build_options& options);

// The whole dialogue: asks for the PGN file, the kind of book, its depth and minimum count and the
// output name, then builds the book.
void build_book(position start);

#endif
