// Text is no book: what counts as text, and that no book the program makes in this form ever
// does (built from games, a start book, a book of one record, a record added by the editor), so
// that the editor and book learning never refuse one. Built into the tests of both forms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "book/book_edit.h"
#include "book_test_util.h"

namespace {

// Whether the bytes, as a file, hold only text; the stream is left at its start.
bool holds_only_text(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (!f) return false;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  const bool text = file_holds_only_text(f);
  EXPECT_EQ(book_tell(f), 0);
  std::fclose(f);
  return text;
}

TEST(book_text, text_is_printable_ascii_white_space_and_well_formed_utf8) {
  struct text_case { const char* what; std::string bytes; bool text; };
  const text_case cases[] = {
      {"empty: a book without records", "", false},
      {"a line", "my notes: 1.e4!\n", true},
      {"the five white-space characters and a blank", "\t\n\v\f\r ", true},
      {"UTF-8: e acute, euro, an emoji", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"UTF-8: a byte-order mark and a no-break space", "\xEF\xBB\xBFnotes\xC2\xA0", true},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
      {"a character across the 4096-byte reads", std::string(4095, 'a') + "\xC3\xA9", true},
      {"a NUL", std::string("a\0b", 3), false},
      {"a NUL far on", std::string(10000, 'a') + '\0', false},
      {"DEL", "\x7F", false},
      {"an escape", "\x1B[0m", false},
      {"a C1 control (NEL)", "\xC2\x85", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a byte no character begins with", "\xF5\x80\x80\x80", false},
      {"a lone continuation byte", "a\x80", false},
      {"a character cut off at the end", "caf\xC3", false},
      {"Latin-1", "\xE9t\xE9", false},
  };
  for (const text_case& c : cases) EXPECT_EQ(holds_only_text(c.bytes), c.text) << c.what;
}

std::string file_text(const std::string& name) {
  const std::string bytes = read_bytes(name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Every book below is built or written as the program does it; none may be taken for text, nor
// refused by the editor for any other reason.
TEST(book_text, books_the_program_makes_are_never_text) {
  scratch_dir dir;
  std::vector<std::string> books;
  auto built = [&](const std::string& pgn, build_options o) {
    const std::string out = dir.file("book" + std::to_string(books.size()) + ".dat");
    std::string printed;
    EXPECT_TRUE(build(pgn, out, o, &printed)) << printed;
    books.push_back(out);
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::string pgn = random_games_pgn(seed, 200, 30);
    for (int depth : {1, 2, 8, 30}) {
      for (int min_count : {1, 2, 5}) {
        build_options o;
        o.depth = depth;
        o.min_count = min_count;
        built(pgn, o);
      }
    }
  }
  build_options one;
  one.depth = 1;
  built("1. e4 *\n", one);
  ASSERT_EQ(fs::file_size(books.back()), uint64_t(BOOK_REC_SIZE));
  // The books the continuous integration builds: the fixture games' main book, the start book.
  build_options main_book;
  main_book.depth = 40;
  built(file_text(std::string(CORVANE_TEST_DATA) + "/book-games.pgn"), main_book);
  build_options start;
  start.start_book = true;
  built(file_text(std::string(CORVANE_TEST_DATA) + "/../../start.pgn"), start);
  // The editor's record for a move added to an empty file, with a key and answers that are all
  // text: it starts with no wins (and no losses).
  const std::string added = dir.file("added.dat");
  write_text(added, "");
  book_rec r = record(decode_book_rec(reinterpret_cast<const unsigned char*>(
                          "Notes for my book: e4!!\n")).key,
                      0x2121, 0x2121, 0, 0);
  ASSERT_TRUE(insert_book_record(added, r));
  books.push_back(added);

  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    std::FILE* f = std::fopen(book.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_GT(book_record_count(f), 0);
    EXPECT_FALSE(file_holds_only_text(f));
    std::fclose(f);
    EXPECT_EQ(book_file_fault(book), "");
  }
}

}  // namespace
