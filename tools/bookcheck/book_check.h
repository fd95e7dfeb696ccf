// The check of a learning-form main book: whole records, each exactly as the record writer writes
// it, keys strictly ascending; and, given the book as built, the same size and no field but the
// wins changed (book learning changes nothing else).
#ifndef CORVANE_TOOLS_BOOKCHECK_BOOK_CHECK_H
#define CORVANE_TOOLS_BOOKCHECK_BOOK_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

// A record whose wins differ from the book as built.
struct wins_change {
  int64_t index = 0;
  uint64_t key = 0;
  int32_t built = 0;
  int32_t now = 0;
};

struct book_check_result {
  bool well_formed = false;
  std::string message;                // the fault, or "well-formed, ..." with the counts
  int64_t records = 0;
  std::vector<wins_change> changes;   // against the book as built, in record order
};

// Checks the book at path; with built non-empty, also against that file.
book_check_result check_book(const std::string& path, const std::string& built = "");

#endif
