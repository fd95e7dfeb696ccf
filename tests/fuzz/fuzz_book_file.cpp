// Any bytes as a book file: every lookup stays within the file, a found record really has the
// key asked for, the book choice at a few positions returns nothing or a legal move, and the
// editor's check takes exactly the files of whole records in key order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "control/game_rec.h"
#include "control/settings.h"
#include "fuzz_common.h"

namespace {
double fixed_random() { return 0.5; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = fuzz_temp_file("corvane-fuzz-bookfile-");
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", name.c_str());
  std::snprintf(START_BOOK, sizeof START_BOOK, "%s", size % 2 ? name.c_str() : "/nonexistent/start.dat");
  set_book_random(fixed_random);

  f = std::fopen(name.c_str(), "rb");
  const int64_t count = book_record_count(f);
  if (count != int64_t(size) / BOOK_REC_SIZE) fuzz_fail("record count");
  for (int64_t i = 0; i < count && i < 64; i++) {
    unsigned char bytes[BOOK_REC_SIZE];
    std::memcpy(bytes, data + i * BOOK_REC_SIZE, BOOK_REC_SIZE);
    const book_rec want = decode_book_rec(bytes);
    book_rec got;
    int64_t index = -1;
    if (find_key(want.key, count, &got, f, &index)) {
      if (got.key != want.key || index < 0 || index >= count) fuzz_fail("found the wrong record");
      if (book_tell(f) != index * BOOK_REC_SIZE) fuzz_fail("stream not at the found record");
    } else if (got.key != want.key) {
      fuzz_fail("missed key not left in the buffer");
    }
  }
  std::fclose(f);

  bool in_order = size % BOOK_REC_SIZE == 0;
  for (int64_t i = 1; in_order && i < count; i++) {
    in_order = decode_book_rec(data + (i - 1) * BOOK_REC_SIZE).key <=
               decode_book_rec(data + i * BOOK_REC_SIZE).key;
  }
  if (book_file_fault(name).empty() != in_order) fuzz_fail("book check disagrees with the bytes");

  static const char* const fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
                                     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"};
  for (int i = 0; i < 2; i++) {
    game.setboard(fens[i], i ? 'b' : 'w', "KQkq", "-");
    const move m = opening_book(game.pos.hcode, game.pos, &game);
    if (!m.is_null()) {
      position p = game.pos;
      if (!p.exec_move(m, 0)) fuzz_fail("book move is illegal");
    }
  }
  std::remove(name.c_str());
  return 0;
}
