// The book check of the learning run: a book as built and one whose wins learning changed pass;
// a cut, unsorted, grown or otherwise altered book fails, each with its fault named.
#include <gtest/gtest.h>

#include <cstring>

#include "../book/book_test_util.h"
#include "book_check.h"

namespace {

// Keys must rise strictly from record to record. The fields after the key are score, gambit and
// wins, so record 1 starts with 2 wins.
const std::vector<book_rec> BUILT = {
    {0x0000000000000010ull, 5, 0, 0},
    {0x1000000000000000ull, 3, 1, 2},
    {0xF000000000000000ull, 9, 0, 0},  // above the signed range: keys order unsigned
};

// One edit to the raw bytes of a freshly written book and the verdict expected for it. The lambdas
// capture nothing, which lets them convert to the plain function pointer.
struct damage {
  const char* name;
  void (*apply)(std::string& bytes);
  const char* fault;  // part of the message; empty when the book stays well-formed
};

void set_byte(std::string& bytes, size_t at, char v) { bytes[at] = v; }

// Offsets count within a 24-byte record: key at 0, score at 8, gambit at 12, wins at 16, padding
// from 20. So BOOK_REC_SIZE + 16 is byte 40, the low byte of record 1's wins, which go from 2 to
// 7. Setting byte 0 to 0x11 turns the first key from 0x10 into 0x11, still below the second, so
// only the comparison with the built book can catch it.
const damage CASES[] = {
    {"as built", [](std::string&) {}, ""},
    {"wins learned", [](std::string& b) { set_byte(b, BOOK_REC_SIZE + 16, 7); }, ""},
    {"wins debited below zero",
     [](std::string& b) { std::memset(&b[16], 0xFF, 4); }, ""},
    {"cut short", [](std::string& b) { b.resize(b.size() - 5); }, "not whole 24-byte records"},
    {"a record lost", [](std::string& b) { b.resize(b.size() - BOOK_REC_SIZE); }, "built with"},
    {"keys swapped",
     [](std::string& b) {
       // The copy is needed because the next line overwrites record 0.
       std::string first = b.substr(0, BOOK_REC_SIZE);
       b.replace(0, BOOK_REC_SIZE, b.substr(BOOK_REC_SIZE, BOOK_REC_SIZE));
       b.replace(BOOK_REC_SIZE, BOOK_REC_SIZE, first);
     },
     "record 1 does not follow"},
    {"key twice",
     [](std::string& b) { b.replace(2 * BOOK_REC_SIZE, 8, b.substr(BOOK_REC_SIZE, 8)); },
     "record 2 does not follow"},
    {"score changed", [](std::string& b) { set_byte(b, 8, 6); }, "record 0 changed beyond its wins"},
    {"gambit changed", [](std::string& b) { set_byte(b, BOOK_REC_SIZE + 12, 0); },
     "record 1 changed beyond its wins"},
    {"key changed in order", [](std::string& b) { set_byte(b, 0, 0x11); },
     "record 0 changed beyond its wins"},
    {"padding written", [](std::string& b) { set_byte(b, 2 * BOOK_REC_SIZE + 21, 1); },
     "record 2 has bytes the record writer never writes"},
};

TEST(book_check, finds_each_fault_against_the_book_as_built) {
  ASSERT_EQ(BOOK_REC_SIZE, 24);
  scratch_dir dir;
  const std::string built = dir.file("built.dat"), book = dir.file("main_bk.dat");
  write_book(built, BUILT);
  const std::string bytes = read_bytes(built);
  ASSERT_EQ(bytes.size(), BUILT.size() * BOOK_REC_SIZE);
  for (const damage& c : CASES) {
    // Each case damages its own copy, so no edit carries over to the next.
    std::string changed = bytes;
    c.apply(changed);
    write_text(book, changed);
    const book_check_result r = check_book(book, built);
    if (*c.fault == '\0') {
      EXPECT_TRUE(r.well_formed) << c.name << ": " << r.message;
      EXPECT_EQ(r.records, 3) << c.name;
    } else {
      EXPECT_FALSE(r.well_formed) << c.name;
      EXPECT_NE(r.message.find(c.fault), std::string::npos) << c.name << ": " << r.message;
    }
  }
}

TEST(book_check, lists_the_learned_wins_and_checks_a_book_alone) {
  scratch_dir dir;
  const std::string built = dir.file("built.dat"), book = dir.file("main_bk.dat");
  write_book(built, BUILT);
  std::vector<book_rec> learned = BUILT;
  // Wins go from 2 to 5 here and from 0 to -1 below; record 0 stays as built, hence two changes
  // listed.
  learned[1].wins = 5;
  learned[2].wins = -1;
  write_book(book, learned);
  const book_check_result r = check_book(book, built);
  ASSERT_TRUE(r.well_formed) << r.message;
  EXPECT_EQ(r.message, "well-formed, 3 records, 2 with learned wins");
  ASSERT_EQ(r.changes.size(), 2u);
  EXPECT_EQ(r.changes[0].index, 1);
  EXPECT_EQ(r.changes[0].key, BUILT[1].key);
  EXPECT_EQ(r.changes[0].built, 2);
  EXPECT_EQ(r.changes[0].now, 5);
  EXPECT_EQ(r.changes[1].now, -1);

  // Alone, only the form of the file counts; an empty book is whole, a missing one is not.
  EXPECT_EQ(check_book(book).message, "well-formed, 3 records");
  // Zero bytes are zero whole records. The book stays empty for the last check, so there the
  // failure comes from the missing built file.
  write_text(book, "");
  EXPECT_TRUE(check_book(book).well_formed);
  EXPECT_FALSE(check_book(dir.file("none.dat")).well_formed);
  EXPECT_FALSE(check_book(book, dir.file("none.dat")).well_formed);
}

}  // namespace
