// Checks a learning-form main book with the program's own record codec, alone or against the
// book as built; with --diff, lists the records whose wins changed.
//
//   bookcheck FILE [BUILT [--diff]]     exit status 0 when well-formed, 1 when not, 2 on bad usage
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "book_check.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--diff") != 0)) {
    std::fprintf(stderr, "usage: bookcheck FILE [BUILT [--diff]]\n");
    return 2;
  }
  const book_check_result r = check_book(argv[1], argc >= 3 ? argv[2] : "");
  std::printf("%s: %s\n", argv[1], r.message.c_str());
  if (!r.well_formed) return 1;
  if (argc == 4) {
    for (const wins_change& c : r.changes) {
      std::printf("record %-7" PRId64 " key %016" PRIx64 "  wins %d -> %d  (%+d)\n", c.index, c.key,
                  c.built, c.now, c.now - c.built);
    }
  }
  return 0;
}
