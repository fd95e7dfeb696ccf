/*
 * Validates a book file byte by byte and, when given the built book, collects the records whose
 * wins changed. check_book loads the whole file, checks its size, then each record's encoding and
 * key order, and compares with the built book last. The first fault ends the check.
 */
#include "book_check.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "book/book_file.h"

namespace {

// An empty file reads successfully as an empty string, which check_book then accepts as a book of
// 0 records.
bool read_all(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

const unsigned char* at(const std::string& bytes, int64_t i) {
  return reinterpret_cast<const unsigned char*>(bytes.data()) + i * BOOK_REC_SIZE;
}

// The result is taken by value and returned, so the record count and changes gathered before the
// fault stay in it.
book_check_result fault(book_check_result r, const std::string& text) {
  r.well_formed = false;
  r.message = "not well-formed: " + text;
  return r;
}

}  // namespace

book_check_result check_book(const std::string& path, const std::string& built) {
  book_check_result r;
  std::string bytes;
  if (!read_all(path, &bytes)) return fault(r, "cannot be read");
  if (bytes.size() % BOOK_REC_SIZE != 0) {
    return fault(r, std::to_string(bytes.size()) + " bytes are not whole " +
                        std::to_string(BOOK_REC_SIZE) + "-byte records");
  }
  r.records = static_cast<int64_t>(bytes.size() / BOOK_REC_SIZE);

  uint64_t previous = 0;
  for (int64_t i = 0; i < r.records; i++) {
    // Every byte of a record is one the writer would write for the fields read from it.
    const book_rec rec = decode_book_rec(at(bytes, i));
    // Decoding and encoding again exposes bytes that the fields do not account for, which
    // comparing fields alone would miss.
    unsigned char again[BOOK_REC_SIZE];
    encode_book_rec(rec, again);
    if (std::memcmp(again, at(bytes, i), BOOK_REC_SIZE) != 0) {
      return fault(r, "record " + std::to_string(i) + " has bytes the record writer never writes");
    }
    // Equal keys fail too: keys 5, 9, 9 are reported at record 2. The first record is exempt
    // because previous starts at 0, which may be its own key.
    if (i > 0 && rec.key <= previous) {
      return fault(r, "record " + std::to_string(i) + " does not follow its predecessor's key");
    }
    previous = rec.key;
  }

  if (!built.empty()) {
    std::string original;
    if (!read_all(built, &original)) return fault(r, "the book as built (" + built + ") cannot be read");
    // Equal sizes mean the built book has the same number of whole records, which keeps the index
    // below in range for both.
    if (original.size() != bytes.size()) {
      return fault(r, std::to_string(bytes.size()) + " bytes, built with " +
                          std::to_string(original.size()));
    }
    for (int64_t i = 0; i < r.records; i++) {
      const book_rec was = decode_book_rec(at(original, i));
      const book_rec now = decode_book_rec(at(bytes, i));
      if (was.key != now.key || was.score != now.score || was.gambit != now.gambit ||
          was.losses != now.losses) {
        return fault(r, "record " + std::to_string(i) + " changed beyond its wins");
      }
      if (was.wins != now.wins) {
        r.changes.push_back({i, now.key, static_cast<int32_t>(was.wins), static_cast<int32_t>(now.wins)});
      }
    }
  }

  r.well_formed = true;
  r.message = "well-formed, " + std::to_string(r.records) + " records";
  if (!built.empty()) {
    r.message += ", " + std::to_string(r.changes.size()) + " with learned wins";
  }
  return r;
}
