#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "../control/child_process.h"
#include "../control/stdin_feed.h"
#include "book/book_edit.h"
#include "book_test_util.h"
#include "control/settings.h"
#include "search/hash.h"

namespace {

class book_edit : public ::testing::Test {
 protected:
  scratch_dir dir;
  std::string book = dir.file("edit.dat");
  static void SetUpTestSuite() {
    if (!hash_table) set_hash_size(16);
  }
  void TearDown() override { post = 0; }
  // Runs the editor at the position after moves with the answers; what it printed.
  std::string run(const std::string& moves, const std::string& answers) {
    position p = after(moves);
    stdin_feed feed(answers);
    testing::internal::CaptureStdout();
    edit_book(p.hcode, &p);
    return testing::internal::GetCapturedStdout();
  }
  void books(std::vector<book_rec> records) {
    std::sort(records.begin(), records.end(), [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
    write_book(book, records);
  }
};

const char* const HELP =
    "******************* Book Editing Mode ***********************\n"
    "Each move in the book has a \"score\" and a \"gambit flag\".\n"
    "The frequency with which moves are played is given by its\n"
    "percentage (which is computed from the scores of all the moves).\n"
    "A move with a percentage of 0, has a less than a 0.1% chance\n"
    "of being played.  To prevent such a move entirely, its\n"
    "raw score must be set to zero (via editing). The gambit flag\n"
    "determines whether a quick blunder search will be done before\n"
    "the move is played in a game.  To play this move as a gambit\n"
    "and skip the blunder search, set the \"gambit flag\" to 1.\n"
    "A blunder search is never done on a move from the starting book.\n"
    "To add a move to the book, simply try to edit that move.\n";

TEST_F(book_edit, a_percentage_edit_sets_the_raw_score_and_a_new_move_is_added_in_order) {
  books({record(key_after("e4"), 30), record(key_after("d4"), 70, 1)});
  const std::string printed = run("", book + "\ne4\n0\ny\n50\n1\n12\n10\nNf3\ny\n5\n0\n0\n");
  const std::string prompt = "\nEnter a move to be edited/investigated (0 = quit): ";
  EXPECT_EQ(printed,
            std::string(" Enter book file to modify: ") + HELP +
                "  Move:    d4 play %:   70, gambit: 1  Move:    e4 play %:   30, gambit: 0\n" +
                prompt + " raw score: 30 gambit flag: 0 wins: 10 losses: 10\n"
                " Search time in seconds (0 = no search):  Edit the record for this move (y/n) "
                " Enter new percentage (0 = don't play):  Enter gambit flag:  Enter book wins: "
                " Enter book losses: " +
                prompt + " No such move in book!\n Add a new record for this move (y/n)? "
                " Enter raw score (current total = 140):  Enter gambit flag: " +
                prompt);
  // 50 % of a total of 100 with 70 elsewhere gives 70 (total 140).
  std::FILE* f = std::fopen(book.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const int64_t count = book_record_count(f);
  EXPECT_EQ(count, 3);
  book_rec r;
  ASSERT_TRUE(find_key(key_after("e4"), count, &r, f));
  EXPECT_EQ(r.score, 70);
  EXPECT_EQ(r.gambit, 1);
  EXPECT_EQ(r.wins, 12);
  EXPECT_EQ(r.losses, 10);
  ASSERT_TRUE(find_key(key_after("Nf3"), count, &r, f));
  EXPECT_EQ(r.score, 5);
  EXPECT_EQ(r.wins, 0);
  EXPECT_EQ(r.losses, 0);
  ASSERT_TRUE(find_key(key_after("d4"), count, &r, f));
  EXPECT_EQ(r.score, 70);
  std::fclose(f);
  std::vector<book_rec> all = read_book(book);
  for (size_t i = 1; i < all.size(); i++) EXPECT_LT(all[i - 1].key, all[i].key);
}

TEST_F(book_edit, insertions_land_in_key_order_at_either_end_and_everything_is_still_found) {
  std::vector<book_rec> records;
  for (uint64_t k = 100; k <= 1000; k += 100) records.push_back(record(k, 1));
  write_book(book, records);
  ASSERT_TRUE(insert_book_record(book, record(5, 2)));
  ASSERT_TRUE(insert_book_record(book, record(~uint64_t(0), 3)));
  ASSERT_TRUE(insert_book_record(book, record(450, 4)));
  std::vector<book_rec> all = read_book(book);
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0].key, 5u);
  EXPECT_EQ(all[5].key, 450u);
  EXPECT_EQ(all[12].key, ~uint64_t(0));
  std::FILE* f = std::fopen(book.c_str(), "rb");
  for (const book_rec& r : all) {
    book_rec got;
    EXPECT_TRUE(find_key(r.key, 13, &got, f)) << r.key;
  }
  std::fclose(f);
  EXPECT_EQ(dir.entries().size(), 1u);  // no temporary file left
  EXPECT_FALSE(insert_book_record(dir.file("missing.dat"), record(1, 1)));
}

// A signal from outside while a large book is copied for an insertion (the copy stopped at a file
// size limit, where the signal is sent) removes the copy and ends the process by the signal; the
// book stays as it was.
TEST_F(book_edit, an_insertion_stopped_mid_copy_leaves_nothing_behind) {
  std::vector<book_rec> records;
  for (uint64_t k = 1; k <= 8192; k++) records.push_back(record(k * 1000, 1));
  write_book(book, records);
  const std::string before = read_bytes(book);
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const int status = stop_in_a_write(BOOK_REC_SIZE * 1000, sig, [&] {
      insert_book_record(book, record(4096 * 1000 + 1, 5));
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(read_bytes(book), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"edit.dat"});
  }
}

// As a normal user, an insertion into a book the user may write, in a folder the user may not
// write, goes into the same file in place; nothing is left beside it.
TEST_F(book_edit, an_insertion_into_a_writable_book_in_a_closed_folder_is_made_in_place) {
  const normal_user_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string closed_book = folder.path() + "/mb.dat";
  write_book(closed_book, {record(100, 1), record(300, 3)});
  ASSERT_TRUE(give_to_normal_user(closed_book));
  ASSERT_TRUE(give_to_normal_user(folder.path()));
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  struct stat before = {};
  ASSERT_EQ(stat(closed_book.c_str(), &before), 0);
  const child_result r = run_as_normal_user([&] {
    std::string error;
    return insert_book_record(closed_book, record(200, 2), &error) ? std::string("added") : error;
  });
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  if (!r.ran) GTEST_SKIP() << r.text;
  EXPECT_EQ(r.text, "added");
  const std::vector<book_rec> now = read_book(closed_book);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[1].key, 200u);
  EXPECT_EQ(int(now[1].score), 2);
  struct stat after = {};
  ASSERT_EQ(stat(closed_book.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A book reached through a symbolic link: an insertion replaces the file the link leads to and
// keeps its mode, so that the link and a later in-place edit of the same name go to one file.
TEST_F(book_edit, a_book_behind_a_link_stays_one_file_through_insertions_and_edits) {
  fs::create_directory(dir.file("shared"));
  const std::string real = dir.file("shared/real.dat");
  books({record(key_after("e4"), 30), record(key_after("d4"), 70)});
  fs::rename(book, real);
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  const std::string link = dir.file("link.dat");
  fs::create_symlink("shared/real.dat", link);
  run("", link + "\nNf3\ny\n5\n0\ne4\n0\ny\n50\n1\n12\n10\n0\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::file_size(real), 48u);
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::FILE* f = std::fopen(real.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  book_rec r;
  ASSERT_TRUE(find_key(key_after("Nf3"), 3, &r, f));
  EXPECT_EQ(r.score, 5);
  ASSERT_TRUE(find_key(key_after("e4"), 3, &r, f));
  EXPECT_EQ(r.score, 70);  // 50 % of a total of 100 with 70 elsewhere
  std::fclose(f);
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(book_edit, out_of_range_answers_are_refused_or_limited_and_a_zero_total_lists_zero) {
  struct edit_case { std::vector<book_rec> book; std::string answers; const char* says; int score; };
  const edit_case cases[] = {
      // 100 % would divide by zero; 150 % is refused as well.
      {{record(key_after("e4"), 30), record(key_after("d4"), 70)}, "e4\n0\ny\n100\n0\n",
       "The percentage must be from 0 to 99!", 30},
      {{record(key_after("e4"), 30), record(key_after("d4"), 70)}, "e4\n0\ny\n150\n0\n",
       "The percentage must be from 0 to 99!", 30},
      // 99 % of 1000 would be 99,000: limited to 65535, not cut to its low 16 bits.
      {{record(key_after("e4"), 0), record(key_after("d4"), 1000)}, "e4\n0\ny\n99\n0\n0\n0\n0\n",
       "Raw score limited to 65535", 65535},
      // 0 % writes score 0 and asks nothing more.
      {{record(key_after("e4"), 30), record(key_after("d4"), 70)}, "e4\n0\ny\n0\n0\n",
       "(0 = don't play): \nEnter a move", 0},
      // Every move dropped by its results: the total is 0 and the listing shows 0.
      {{record(key_after("e4"), 30, 0, 0, 50)}, "0\n", "  Move:    e4 play %:    0, gambit: 0\n", 30},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.answers);
    books(c.book);
    const std::string printed = run("", book + "\n" + c.answers);
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    std::FILE* f = std::fopen(book.c_str(), "rb");
    book_rec r;
    ASSERT_TRUE(find_key(key_after("e4"), book_record_count(f), &r, f));
    EXPECT_EQ(r.score, c.score);
    std::fclose(f);
  }
}

TEST_F(book_edit, the_dialogue_ends_cleanly_at_every_prompt_and_on_bad_words) {
  struct end_case { std::string answers; const char* says; };
  const end_case cases[] = {
      {"", "Input ended"},
      {"@book\n", "Input ended"},
      {"@book\ne4\n", "Input ended"},
      {"@book\ne4\n0\n", "Input ended"},
      {"@book\ne4\n0\ny\n", "Input ended"},
      {"@book\ne4\n0\ny\n40\n", "Input ended"},
      {"@book\ne4\n0\ny\n40\n1\n", "Input ended"},
      {"@book\ne4\n0\ny\n40\n1\n1\n", "Input ended"},
      {"@book\ne4\nsoon\n", "Not a number"},
      {"@book\ne4\n0\ny\nhalf\n", "Not a number"},
      {"@book\nNf3\ny\nlots\n", "Not a number"},
      {"@book\nNf3\n", "Input ended"},
      {"@book\nNf3\ny\n", "Input ended"},
      {"@book\nNf3\ny\n4\n", "Input ended"},
      {"@book\nZz9\ny\n0\n", " No such move in book!\n Add a new record for this move (y/n)?  Move illegal!\n"},
      {dir.file("none.dat") + "\n", " File not found!\n"},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.answers);
    books({record(key_after("e4"), 30), record(key_after("d4"), 70)});
    const std::string before = read_bytes(book);
    std::string answers = c.answers;
    if (answers.rfind("@book", 0) == 0) answers = book + answers.substr(5);
    const std::string printed = run("", answers);
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(read_bytes(book), before);
  }
}

// Lines of text, as a notes file the user might name by mistake.
std::string notes(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; i++) text += "line " + std::to_string(i) + " of my notes\n";
  return text.substr(0, size);
}

// A file that cannot be a book of this form is refused before anything is written: the answers
// that would add a record for e4 leave it byte for byte as it was, with nothing beside it.
TEST_F(book_edit, a_file_that_is_not_a_book_is_refused_and_left_as_it_was) {
  write_book(book, {record(300, 1), record(100, 1), record(200, 1)});
  const std::string unsorted = read_bytes(book);
  // Text whose records have keys in order: one line of one record, and lines of a record's
  // length (equal keys), in ASCII and in UTF-8.
  const std::string only_text = " Not a book file: " + book + " holds only text!\n";
  std::string lines, utf8_lines;
  for (int i = 0; i < 10; i++) lines += "hello, world!!!\n";
  for (int i = 0; i < 3; i++) utf8_lines += "caf\xC3\xA9 au lait!!\n";
  struct refusal { const char* what; std::string bytes; std::string says; };
  const refusal cases[] = {
      {"text", notes(399), " Not a book file: 399 bytes are not a whole number of 16-byte records!\n"},
      {"text of whole records", notes(400), " out of key order!\n"},
      {"records out of order", unsorted, " Not a book file: records 0 and 1 are out of key order!\n"},
      {"a line of one record", "my notes: 1.e4!\n", only_text},
      {"equal lines", lines, only_text},
      {"equal lines in UTF-8", utf8_lines, only_text},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(book, c.bytes);
    const std::string printed = run("", book + "\ne4\ny\n5\n0\n0\n");
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Book Editing Mode"), std::string::npos) << printed;
    EXPECT_EQ(read_bytes(book), c.bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"edit.dat"});
  }

  // Only a missing file is "not found"; what is no regular file is refused with what it is,
  // before it is opened to be written (a FIFO nobody writes, a socket, a device).
  fs::create_directory(dir.file("folder"));
  ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string sock_name = dir.file("socket.dat");
  ASSERT_LT(sock_name.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sock_name.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct other_case { std::string name; const char* says; };
  const other_case others[] = {
      {dir.file("folder"), "Not a book file: Is a directory!\n"},
      {book + "/under.dat", "File not found!\n"},
      {"/dev/null", "Not a book file: a character device, not a file!\n"},
      {dir.file("fifo.dat"), "Not a book file: a FIFO, not a file!\n"},
      {sock_name, "Not a book file: a socket, not a file!\n"},
  };
  for (const other_case& c : others) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run("", c.name + "\n0\n"), std::string(" Enter book file to modify:  ") + c.says);
  }
  close(sock);
  fs::remove(sock_name);
  fs::remove(dir.file("fifo.dat"));

  // An empty file is a book without records, and a key found twice harms no lookup: both are
  // edited as before.
  write_text(book, "");
  run("", book + "\nNf3\ny\n5\n0\n0\n");
  EXPECT_EQ(read_bytes(book).size(), size_t(BOOK_REC_SIZE));
  books({record(key_after("e4"), 30), record(key_after("e4"), 30), record(key_after("d4"), 70)});
  EXPECT_NE(run("", book + "\n0\n").find("Book Editing Mode"), std::string::npos);
}

TEST_F(book_edit, the_editor_leaves_the_games_castling_masks_alone) {
  books({record(key_after("e4"), 30)});
  start_position();
  int saved[64];
  std::memcpy(saved, castle_mask, sizeof saved);
  castle_mask[H1] = 9;  // as a game with another castling rook would have them
  castle_mask[A8] = 5;
  int before[64];
  std::memcpy(before, castle_mask, sizeof before);
  position p = game.pos;
  {
    stdin_feed feed(book + "\n0\n");
    testing::internal::CaptureStdout();
    edit_book(p.hcode, &p);
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(0, std::memcmp(before, castle_mask, sizeof before));
  std::memcpy(castle_mask, saved, sizeof saved);
}

TEST_F(book_edit, the_search_runs_on_the_position_after_the_move_with_the_book_off) {
  // The position after e4 has a book reply; the editor's search must search all the same.
  books({record(key_after("e4"), 30), record(key_after("e4 e5"), 5)});
  char saved[sizeof BOOK_FILE];
  std::memcpy(saved, BOOK_FILE, sizeof saved);
  std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", book.c_str());
  const std::string printed = run("", book + "\ne4\n1\nn\n0\n");
  std::memcpy(BOOK_FILE, saved, sizeof saved);
  EXPECT_NE(printed.find(" Search of position *after* book move, so positive scores are bad! \n"),
            std::string::npos);
  EXPECT_EQ(printed.find("Book Move"), std::string::npos);
  // Thinking lines were shown (post is on): depth, score, time, nodes and a move.
  EXPECT_NE(printed.find(" Edit the record for this move (y/n) "), std::string::npos);
  EXPECT_GT(printed.size(), 1400u) << printed;
}

}  // namespace
