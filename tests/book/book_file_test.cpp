/*
 * Checks the 16-byte book record and the lookups made over a file of such records sorted by key.
 * The tests write a book into a scratch folder, open it as a stream, take the record count from
 * that stream and pass both to the lookup. Where a lookup leaves the stream matters as much as its
 * answer, because a caller may overwrite the found record there. The last tests choose between two
 * folders through exec_path and the working directory, which belong to the whole process and so
 * are saved first and put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "book/book_file.h"
#include "book_test_util.h"
#include "control/settings.h"

namespace {

TEST(book_record, bytes_are_little_endian_fields_in_order) {
  const book_rec r = record(0x0123456789ABCDEFULL, 0x0102, 0x0304, 0x0A0B, 0xFFFF);
  unsigned char bytes[BOOK_REC_SIZE];
  encode_book_rec(r, bytes);
  // The low byte comes first in each field: the key ends in 0xEF, so 0xEF leads, and the score
  // 0x0102 becomes 02 01. Four different count values would expose two swapped fields.
  const unsigned char expected[16] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,
                                      0x02, 0x01, 0x04, 0x03, 0x0B, 0x0A, 0xFF, 0xFF};
  ASSERT_EQ(BOOK_REC_SIZE, 16);
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
  const book_rec back = decode_book_rec(bytes);
  EXPECT_EQ(back.key, r.key);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.gambit, r.gambit);
  EXPECT_EQ(back.wins, r.wins);
  EXPECT_EQ(back.losses, r.losses);
}

// Sorted distinct keys two or more apart (so key + 1 is never in the book), a fifth of them with
// the top bit set.
std::vector<uint64_t> sorted_keys(size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> keys;
  while (keys.size() < n) {
    // Clearing the lowest bit makes the keys even, so an odd number can never be among them.
    uint64_t k = rng() & ~uint64_t(1);
    if (keys.size() % 5 == 0) k |= uint64_t(1) << 63; else k &= ~(uint64_t(1) << 63);
    // Zero is skipped, which leaves 2 as the smallest possible key and 1 as a probe below them
    // all.
    if (k == 0) continue;
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  // Removing duplicates can leave fewer than n keys; the caller has to top up.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(book_lookup, finds_every_record_and_misses_every_absent_key_at_every_size) {
  scratch_dir dir;
  const size_t sizes[] = {0, 1, 2, 3, 21, 22, 1022, 1023, 1024, 2047, 65535};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    std::vector<uint64_t> keys = sorted_keys(n, static_cast<unsigned>(n) + 1);
    while (keys.size() < n) {  // duplicates removed: top up and sort again
      std::vector<uint64_t> more = sorted_keys(n - keys.size(), static_cast<unsigned>(keys.size()) + 7);
      keys.insert(keys.end(), more.begin(), more.end());
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    std::vector<book_rec> records;
    // Scores run from 1 to 60000 and then start again, so they fit the record's 16-bit field even
    // with 65535 records.
    for (size_t i = 0; i < keys.size(); i++) records.push_back(record(keys[i], int(i % 60000) + 1));
    const std::string name = dir.file("book" + std::to_string(n));
    write_book(name, records);
    std::FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const int64_t count = book_record_count(f);
    ASSERT_EQ(count, static_cast<int64_t>(keys.size()));
    int missed = 0;
    for (size_t i = 0; i < keys.size(); i++) {
      book_rec r;
      int64_t index = -1;
      if (!find_key(keys[i], count, &r, f, &index)) { missed++; continue; }
      EXPECT_EQ(index, static_cast<int64_t>(i));
      EXPECT_EQ(r.score, records[i].score);
      // A hit leaves the stream at the start of the found record, not behind it: index 3 means
      // byte 48.
      EXPECT_EQ(book_tell(f), static_cast<int64_t>(i) * BOOK_REC_SIZE);
    }
    EXPECT_EQ(missed, 0);
    // 1 lies below the keys and the all-ones value above them, so their expected indexes are 0 and
    // the record count. The bare top bit falls between the two halves, and would be misplaced if
    // keys were compared as signed numbers.
    std::vector<uint64_t> absent = {1, ~uint64_t(0), uint64_t(1) << 63};
    // The step keeps the probes few: 65535 keys give a step of 1311 and 50 probes, while 21 keys
    // give a step of 1 and are each probed.
    for (size_t i = 0; i < keys.size(); i += 1 + keys.size() / 50) absent.push_back(keys[i] + 1);
    for (uint64_t k : absent) {
      // The bare top bit is even and could be a real key, so a probe that is present is passed
      // over.
      if (std::binary_search(keys.begin(), keys.end(), k)) continue;
      book_rec r;
      int64_t index = -1;
      EXPECT_FALSE(find_key(k, count, &r, f, &index)) << k;
      // A miss still fills in the sought key, and the index is where a record with that key would
      // be inserted to keep the order.
      EXPECT_EQ(r.key, k);
      EXPECT_EQ(index, std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
    }
    std::fclose(f);
  }
}

TEST(book_lookup, a_trailing_partial_record_is_not_counted) {
  scratch_dir dir;
  const std::string name = dir.file("partial");
  // Two records and four stray bytes make 36 bytes, which hold two whole records.
  write_book(name, {record(5, 1), record(9, 1)});
  { std::FILE* f = std::fopen(name.c_str(), "ab"); std::fputs("junk", f); std::fclose(f); }
  std::FILE* f = std::fopen(name.c_str(), "rb");
  EXPECT_EQ(book_record_count(f), 2);
  std::fclose(f);
}

class book_moves : public ::testing::Test {
 protected:
  scratch_dir dir;
  // Initialised from dir, so it must stay declared after it.
  std::string name = dir.file("moves.dat");
  std::FILE* f = nullptr;
  void open(const std::vector<book_rec>& records) {
    std::vector<book_rec> sorted = records;
    // Lookups need ascending keys, while the tests list their records in any order.
    std::sort(sorted.begin(), sorted.end(), [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
    write_book(name, sorted);
    f = std::fopen(name.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
  }
  // The stream is closed here before the member dir is destroyed and removes the folder.
  ~book_moves() override { if (f) std::fclose(f); }
};

TEST_F(book_moves, a_move_finds_the_record_of_the_position_it_leads_to_and_transpositions_share_it) {
  open({record(key_after("e4"), 7), record(key_after("d4 Nf6 Nf3"), 3), record(key_after("c4"), 2)});
  const int64_t count = book_record_count(f);
  position start = start_position();
  book_rec r;
  ASSERT_EQ(find_record(start, start.parse_move("e4", nullptr), count, &r, f), 1);
  EXPECT_EQ(r.score, 7);
  // d4 alone has no record, though a longer line through it does; the miss leaves the key of the
  // position reached in r.
  EXPECT_EQ(find_record(start, start.parse_move("d4", nullptr), count, &r, f), 0);
  EXPECT_EQ(r.key, key_after("d4"));
  // Nf3 Nf6 d4 reaches the same position as d4 Nf6 Nf3, so the record with score 3 must turn up.
  position other = after("Nf3 Nf6");
  ASSERT_EQ(find_record(other, other.parse_move("d4", nullptr), count, &r, f), 1);
  EXPECT_EQ(r.score, 3);
  // The stream stands at the found record: it can be overwritten in place.
  r.score = 99;
  ASSERT_TRUE(write_book_rec(f, r));
  // Flushing lets read_book see the change through its own stream, and C requires a flush or a
  // seek before this stream is read again.
  std::fflush(f);
  std::vector<book_rec> back = read_book(name);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(std::count_if(back.begin(), back.end(), [](const book_rec& b) { return b.score == 99; }), 1);
  EXPECT_EQ(find_record(start, start.parse_move("c4", nullptr), count, &r, f), 1);
}

TEST_F(book_moves, an_illegal_move_leaves_buffer_and_stream_untouched) {
  open({record(1, 1), record(2, 1), record(3, 1)});
  game_rec& g = game;
  ASSERT_TRUE(g.setboard("k3r3/8/8/8/8/8/4N3/4K3", 'w', "-", "-"));
  position p = g.pos;
  const move into_check(E1 + 8, 29, 0);  // Nf4 leaves the king to the rook on e8
  position copy = p;
  // Tried on a copy, so that p still stands before the move when it is looked up.
  ASSERT_EQ(copy.exec_move(into_check, 0), 0);
  book_rec r = record(0xABCDEF, 4, 5, 6, 7);
  // Byte 16, the start of the second record, is neither end of the file, so a stray seek or read
  // would show.
  std::fseek(f, 16, SEEK_SET);
  EXPECT_EQ(find_record(p, into_check, 3, &r, f), 0);
  EXPECT_EQ(r.key, 0xABCDEFu);
  EXPECT_EQ(r.score, 4);
  EXPECT_EQ(r.losses, 7);
  EXPECT_EQ(book_tell(f), 16);
}

TEST(book_files, the_program_directory_is_tried_before_the_working_directory) {
  scratch_dir program, work;
  const fs::path was = fs::current_path();
  // exec_path is shared by the whole process; later tests need its old value.
  char saved[sizeof exec_path];
  std::memcpy(saved, exec_path, sizeof saved);
  fs::current_path(work.path());
  write_book(work.file("b.dat"), {record(1, 1)});
  std::string prefix = program.path().string() + "/";
  std::snprintf(exec_path, sizeof exec_path, "%s", prefix.c_str());
  // The program folder is still empty, so the one-record book of the working directory opens. Once
  // a two-record book lies in the program folder, the count tells which was chosen.
  std::FILE* f = open_book("b.dat");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(book_record_count(f), 1);
  std::fclose(f);
  write_book(program.file("b.dat"), {record(1, 1), record(2, 2)});
  f = open_book("b.dat");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(book_record_count(f), 2);
  std::fclose(f);
  EXPECT_EQ(open_book("missing.dat"), nullptr);
  // A name far longer than any fixed path buffer.
  EXPECT_EQ(open_book(std::string(3000, 'x').c_str()), nullptr);
  std::memcpy(exec_path, saved, sizeof saved);
  // Leaves the scratch folder before its destructor removes it.
  fs::current_path(was);
}

#ifndef _WIN32
// A FIFO in a book's place would hold the engine's move until a writer came: it is passed over
// at once, and the working directory's book is found behind it. The alarm ends a test that waits.
TEST(book_files, a_fifo_in_the_program_directory_is_passed_over_without_waiting) {
  scratch_dir program, work;
  write_book(work.file("b.dat"), {record(1, 1)});
  ASSERT_EQ(mkfifo(program.file("b.dat").c_str(), 0600), 0);
  // f.dat exists only as a FIFO in the working directory, so the fallback must pass over FIFOs too
  // and end with no book.
  ASSERT_EQ(mkfifo(work.file("f.dat").c_str(), 0600), 0);
  const fs::path was = fs::current_path();
  char saved[sizeof exec_path];
  std::memcpy(saved, exec_path, sizeof saved);
  fs::current_path(work.path());
  std::snprintf(exec_path, sizeof exec_path, "%s/", program.path().string().c_str());
  alarm(20);
  std::string opened;
  std::FILE* f = open_book("b.dat", &opened);
  EXPECT_EQ(open_book("f.dat"), nullptr);
  // Cancels the alarm, which would otherwise end the process during a later test.
  alarm(0);
  std::memcpy(exec_path, saved, sizeof saved);
  fs::current_path(was);
  // Asserted only after the process state is restored, since a failed assertion returns from the
  // test at once.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(opened, "b.dat");
  EXPECT_EQ(book_record_count(f), 1);
  std::fclose(f);
}
#endif

}  // namespace
