// Any bytes as a PGN file for the book builder, with a tiny buffer so that chunks, merge passes
// and the chunk limit are reached. The book written must be sorted with each key once, and
// must hold only records whose score reaches the minimum count.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "book/book_build.h"
#include "control/game_rec.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string out = fuzz_temp_file("corvane-fuzz-book-");
  std::FILE* in = std::tmpfile();
  if (!in) return 0;
  std::fwrite(data, 1, size, in);
  std::rewind(in);
  build_options o;
  o.depth = 12;
  o.min_count = size > 0 ? data[0] % 3 : 1;
  o.start_book = size > 1 && data[1] == 'S';
  o.buffer_records = 4;
  o.max_chunks = 40;
  o.merge_fan_in = 3;
  static position start = [] {
    game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
    return game.pos;
  }();
  std::remove(out.c_str());
  const bool built = build_book_from(in, int64_t(size), out, start, o);
  std::fclose(in);
  std::FILE* book = std::fopen(out.c_str(), "rb");
  if (built != (book != nullptr)) fuzz_fail("book written but build failed, or the reverse");
  if (!book) return 0;
  book_rec r;
  uint64_t last = 0;
  bool first = true;
  const int min_count = o.start_book ? 1 : o.min_count;
  while (read_book_rec(book, &r)) {
    if (!first && r.key <= last) fuzz_fail("book keys not strictly ascending");
    if (int(r.score) < min_count) fuzz_fail("record below the minimum count");
    last = r.key;
    first = false;
  }
  std::fclose(book);
  std::remove(out.c_str());
  return 0;
}
