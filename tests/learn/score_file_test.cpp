// The score file: the defaults written byte for byte as the golden file, the round trip, the
// messages, the table of inputs the reader must survive, and the replacement through a
// temporary file that keeps the old file when the write fails.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/odd_streams.h"
#include "control/settings.h"
#include "control/settings_files.h"
#include "control/whole_file_writer.h"
#include "eval/eval.h"
#include "learn/learn_fixture.h"
#include "learn/score_file.h"
#include "learn/weights.h"

namespace {

const char* const WRONG_VERSION =
    "Error(Wrong version of SCORES_FILE, using defaults; delete file and restart to have new "
    "version created)\n";
const char* const NO_FILE = "Error(No SCORES_FILE file, using defaults and creating a new one)\n";
const std::string UNREAD =
    "Error(SCORES_FILE not read, using defaults; learning will not write it)\n";
const std::string UNWRITTEN =
    "Error(NoScoreFile--the SCORES_FILE that could not be read is left as it is)\n";

std::string golden() { return file_bytes(std::string(CORVANE_TEST_DATA) + "/score-defaults.par"); }

std::string written() {
  std::ostringstream out;
  write_scores(out);
  return out.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The names in folder dir, sorted: what a write left beside the score file.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class score_file : public testing::Test {
 protected:
  void SetUp() override {
    restore_defaults();
    std::string tmpl = testing::TempDir() + "corvane-scores-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir = buf.data();
    std::strcpy(saved_exec_path, exec_path);
    std::strcpy(saved_name, SCORES_FILE);
    exec_path[0] = 0;
    path = dir + "/score.par";
    std::snprintf(SCORES_FILE, sizeof SCORES_FILE, "%s", path.c_str());
  }
  void TearDown() override {
    if (!saved_cwd.empty()) {
      EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
    }
    std::strcpy(exec_path, saved_exec_path);
    std::strcpy(SCORES_FILE, saved_name);
    restore_defaults();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // Makes the folder work inside dir the working folder and dir the program folder, with the
  // score file named as the program names it; returns work. TearDown goes back.
  std::string work_beside_the_program() {
    const std::string work = dir + "/work";
    EXPECT_EQ(mkdir(work.c_str(), 0700), 0);
    saved_cwd = std::filesystem::current_path().string();
    EXPECT_EQ(chdir(work.c_str()), 0);
    std::snprintf(exec_path, sizeof exec_path, "%s/", dir.c_str());
    std::strcpy(SCORES_FILE, "score.par");
    return work;
  }
  // Reads text as a score file; returns what it printed.
  std::string read_text(const std::string& text, int* accepted = nullptr) {
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    const int ok = read_scores(in);
    if (accepted) *accepted = ok;
    return testing::internal::GetCapturedStdout();
  }
  std::string dir, path, saved_cwd;
  char saved_exec_path[sizeof exec_path];
  char saved_name[sizeof SCORES_FILE];
};

TEST_F(score_file, defaults_are_written_as_the_golden_file) {
  const std::string g = golden();
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(written(), g);
}

TEST_F(score_file, missing_file_is_created_with_the_defaults_and_read_back_identically) {
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), NO_FILE);
  EXPECT_EQ(file_bytes(path), golden());
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"score.par"});  // no temporary file

  // A learned vector: written, read back to the same vector and flags, written again the same.
  scores[2] = 4711;
  lscores[2] = 0;
  scores[table_entry(QUEEN, 3, 17)] = -250;
  scores[table_entry(KING, 0, 0)] = -1000;
  for (int k = SCORE_SCALARS; k < SCORE_ENTRIES; k++) lscores[k] = 0;
  const std::vector<int> v(scores, scores + SCORE_ENTRIES);
  const std::vector<int> f(lscores, lscores + SCORE_ENTRIES);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_scores(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string first = file_bytes(path);
  EXPECT_NE(first.find("\n-1000 "), std::string::npos);  // wider than its field, still apart
  EXPECT_NE(first.find("-250 "), std::string::npos);
  EXPECT_NE(first.find("KNIGHT_VALUE 4711 0\n"), std::string::npos);

  restore_defaults();
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::vector<int>(scores, scores + SCORE_ENTRIES), v);
  EXPECT_EQ(std::vector<int>(lscores, lscores + SCORE_ENTRIES), f);
  EXPECT_EQ(value[KNIGHT], 471);
  EXPECT_EQ(proto_piece_sq[3][QUEEN][17], -25);
  EXPECT_EQ(write_scores(), 1);
  EXPECT_EQ(file_bytes(path), first);
}

struct read_case {
  const char* what;
  std::string text;
  bool accepted;       // the version was 6.1
  int knight;          // KNIGHT_VALUE entry afterwards
  int knight_flag;
  int bishop;          // BISHOP_VALUE entry afterwards
  std::string says;    // the lines printed before any wrong-version line
};

std::string with_version(const std::string& rest) { return "VERSION 6.1\n" + rest; }

const std::string REFUSED = "Error (value refused in SCORES_FILE, default kept): ";
const std::string LONG_WORD = "Error (word too long in SCORES_FILE, line ";

TEST_F(score_file, reading_table) {
  std::string g = golden();
  std::string v62 = g;
  v62.replace(v62.find("VERSION 6.1"), 11, "VERSION 6.2");
  const std::string cut_in_tables =
      g.substr(0, g.find("#PIECE_TAB: KING STAGE_3")) + "#PIECE_TAB: KING STAGE_3\n   1 ";
  const read_case cases[] = {
      {"only the version", with_version(""), true, 4580, 1, 4890, ""},
      {"one key", with_version("KNIGHT_VALUE 4700 0\n"), true, 4700, 0, 4890, ""},
      {"keys before the version, in any order",
       "BISHOP_VALUE 5000 1 KNIGHT_VALUE 4700 1\nVERSION 6.1", true, 4700, 1, 5000, ""},
      {"a key given twice keeps the later values",
       with_version("KNIGHT_VALUE 4700 0\nKNIGHT_VALUE 4600 1\n"), true, 4600, 1, 4890, ""},
      {"unknown words and their numbers are skipped",
       with_version("FOO 12 13 KNIGHT_VALUE 4700 0 #PIECE_TAB: x\n"), true, 4700, 0, 4890, ""},
      {"the whole golden file", g, true, 4580, 1, 4890, ""},
      {"version 6.2", v62, false, 4580, 1, 4890, ""},
      {"no version", "KNIGHT_VALUE 4700 0\n", false, 4580, 1, 4890, ""},
      {"empty", "", false, 4580, 1, 4890, ""},
      {"version at the end of the input", "KNIGHT_VALUE 4700 0 VERSION", false, 4580, 1, 4890, ""},
      {"version not a number", "VERSION x.y\nKNIGHT_VALUE 4700 0\n", false, 4580, 1, 4890, ""},
      // A value that is refused keeps its key's default, says so, and reading goes on; a word
      // that is no number is read again as a word, so a key in its place is read.
      {"a refused value before a valid key",
       with_version("KING_VALUE 400000 1\nKNIGHT_VALUE 4700 0\n"), true, 4700, 0, 4890,
       REFUSED + "KING_VALUE 400000 1\n"},
      {"not a number", with_version("BISHOP_VALUE 5000 1\nKNIGHT_VALUE abc 0\n"), true, 4580,
       1, 5000, REFUSED + "KNIGHT_VALUE abc\n"},
      {"a number with a tail", with_version("KNIGHT_VALUE 4700x 0\nBISHOP_VALUE 5000 1\n"),
       true, 4580, 1, 5000, REFUSED + "KNIGHT_VALUE 4700x\n"},
      {"a value missing before the next key",
       with_version("KNIGHT_VALUE\nBISHOP_VALUE 5000 1\n"), true, 4580, 1, 5000,
       REFUSED + "KNIGHT_VALUE BISHOP_VALUE\n"},
      {"a flag that is not a number", with_version("KNIGHT_VALUE 4700 one\nBISHOP_VALUE 5000 1"),
       true, 4580, 1, 5000, REFUSED + "KNIGHT_VALUE 4700 one\n"},
      {"beyond int", with_version("KNIGHT_VALUE 99999999999 1\n"), true, 4580, 1, 4890,
       REFUSED + "KNIGHT_VALUE 99999999999 1\n"},
      {"beyond the piece-value range", with_version("KNIGHT_VALUE 300010 1\nBISHOP_VALUE 5000 0"),
       true, 4580, 1, 5000, REFUSED + "KNIGHT_VALUE 300010 1\n"},
      {"a flag beyond int", with_version("KNIGHT_VALUE 4700 4294967296\n"), true, 4580, 1, 4890,
       REFUSED + "KNIGHT_VALUE 4700 4294967296\n"},
      {"a refused value in a file of the wrong version", "KNIGHT_VALUE 300010 1\n", false, 4580,
       1, 4890, REFUSED + "KNIGHT_VALUE 300010 1\n"},
      // A comment of any length is skipped whole; a word too long to be a key or a value is
      // named with its line and passed over (a value so long keeps its key's default), and
      // reading goes on.
      {"a long comment before a changed value",
       with_version("# " + std::string(300, 'x') + "\nKNIGHT_VALUE 4700 0\n"), true, 4700, 0,
       4890, ""},
      {"a word as long as a word may be",
       with_version(std::string(199, 'A') + " KNIGHT_VALUE 4700 0\n"), true, 4700, 0, 4890, ""},
      {"a word too long to be a key",
       with_version("\n" + std::string(5000, 'A') + " KNIGHT_VALUE 4700 0\n"), true, 4700, 0, 4890,
       LONG_WORD + "3): AAAAAAAAAAAAAAAA... skipped\n"},
      {"a word one too long",
       with_version(std::string(200, 'A') + " KNIGHT_VALUE 4700 0\n"), true, 4700, 0, 4890,
       LONG_WORD + "2): AAAAAAAAAAAAAAAA... skipped\n"},
      {"a value too long",
       with_version("KNIGHT_VALUE " + std::string(300, '9') + " 0\nBISHOP_VALUE 5000 1\n"), true,
       4580, 1, 5000,
       LONG_WORD + "2): 9999999999999999... skipped\n" + REFUSED +
           "KNIGHT_VALUE (a word too long) 0\n"},
      {"a version too long", "VERSION " + std::string(300, '6') + "\nKNIGHT_VALUE 4700 0\n", false,
       4580, 1, 4890, LONG_WORD + "1): 6666666666666666... skipped\n"},
      {"the end of the input inside a key", with_version("KNIGHT_VALUE 4700"), true, 4580, 1,
       4890, REFUSED + "KNIGHT_VALUE 4700 (end of file)\n"},
      {"the end of the input after a key", with_version("BISHOP_VALUE 5000 1 KNIGHT_VALUE"), true,
       4580, 1, 5000, REFUSED + "KNIGHT_VALUE (end of file)\n"},
      {"the end of the input inside the tables", cut_in_tables, true, 4580, 1, 4890,
       REFUSED + "KING STAGE_3 entry 1 (end of file)\n"},
      {"a comment without a line end", with_version("KNIGHT_VALUE 4700 0 # the end"), true,
       4700, 0, 4890, ""},
      // A comment's first word may be longer than any key or value: it still starts a comment,
      // and nothing behind it on its line is read; nor is it said as a word too long.
      {"a long comment word before a key on its line",
       with_version("#" + std::string(250, '=') + " KNIGHT_VALUE 9990 1\nBISHOP_VALUE 5000 1\n"),
       true, 4580, 1, 5000, ""},
      {"a long comment word in place of a value",
       with_version("KNIGHT_VALUE #" + std::string(250, '=') + " KNIGHT_VALUE 9990 1\n"), true,
       4580, 1, 4890, REFUSED + "KNIGHT_VALUE #" + std::string(198, '=') + "\n"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.what);
    int accepted = -1;
    const std::string out = read_text(c.text, &accepted);
    EXPECT_EQ(accepted, c.accepted ? 1 : 0);
    EXPECT_EQ(out, c.says + (c.accepted ? "" : WRONG_VERSION));
    EXPECT_EQ(scores[2], c.knight);
    EXPECT_EQ(lscores[2], c.knight_flag);
    EXPECT_EQ(scores[3], c.bishop);
    EXPECT_EQ(value[KNIGHT], c.knight / 10);
    EXPECT_EQ(value[BISHOP], c.bishop / 10);
    EXPECT_EQ(scores[0], 1000);
    EXPECT_EQ(scores[1], 100000);
    restore_defaults();
  }
}

// Words are read as they stand: a key or a value that holds a NUL character is none, whatever
// stands before the NUL, and the version is a decimal number (the library's hexadecimal form of
// 6.1 is no version).
TEST_F(score_file, words_are_never_cut_at_a_nul_and_numbers_are_decimal) {
  using namespace std::string_literals;
  EXPECT_EQ(read_text(with_version("KNIGHT_VALUE\0 4700 0\n"s)), "");
  EXPECT_EQ(scores[2], 4580);
  EXPECT_EQ(read_text(with_version("KNIGHT_VALUE 4700\0 0\n"s)),
            REFUSED + "KNIGHT_VALUE 4700\n");
  EXPECT_EQ(scores[2], 4580);
  int accepted = -1;
  EXPECT_EQ(read_text("VERSION 0x1.866666p+2\nKNIGHT_VALUE 4700 0\n", &accepted), WRONG_VERSION);
  EXPECT_EQ(accepted, 0);
  restore_defaults();
}

TEST_F(score_file, a_pawn_must_stay_worth_something) {
  EXPECT_EQ(read_text(with_version("PAWN_VALUE 5 0\nKNIGHT_VALUE 4700 0")),
            REFUSED + "PAWN_VALUE 5 0\n");
  EXPECT_EQ(scores[0], 1000);
  EXPECT_EQ(lscores[0], 0);
  EXPECT_EQ(value[PAWN], 100);
  EXPECT_EQ(scores[2], 4700);  // reading went on after the refused value
}

// In the tables a number out of range keeps its entry's default and the next entry is read; a
// word that is no number ends the tables, and is read again as a word.
TEST_F(score_file, refused_table_entries_keep_their_defaults) {
  const int kept = scores[table_entry(PAWN, 0, 1)];
  std::string g = golden();
  g.replace(g.find("#PIECE_TAB: PAWN STAGE_0\n   0    0"), 34,
            "#PIECE_TAB: PAWN STAGE_0\n   70 99999999");
  g.replace(g.find("#PIECE_TAB: QUEEN STAGE_0\n"), 26,
            "#PIECE_TAB: QUEEN STAGE_0\nKNIGHT_VALUE 4700 0\n");
  EXPECT_EQ(read_text(g), REFUSED + "PAWN STAGE_0 entry 1 99999999\n" + REFUSED +
                              "QUEEN STAGE_0 entry 0 KNIGHT_VALUE\n");
  EXPECT_EQ(scores[table_entry(PAWN, 0, 0)], 70);
  EXPECT_EQ(scores[table_entry(PAWN, 0, 1)], kept);
  EXPECT_EQ(scores[2], 4700);
  EXPECT_EQ(proto_piece_sq[0][PAWN][0], 7);
  restore_defaults();
  // A table flag that is no number leaves every table at its default; the tables' numbers are
  // then words of no key.
  g = golden();
  g.replace(g.find("PIECE_TABLES 1"), 14, "PIECE_TABLES no");
  g.replace(g.find("#PIECE_TAB: PAWN STAGE_0\n   0"), 29, "#PIECE_TAB: PAWN STAGE_0\n  70");
  EXPECT_EQ(read_text(g), REFUSED + "PIECE_TABLES no\n");
  EXPECT_EQ(scores[table_entry(PAWN, 0, 0)], 0);
}

// A file that never ends is read up to 1 MB, with a line that says so; a read error ends the
// file as its end does. Either way the version test decides as for any other file.
TEST_F(score_file, a_file_that_never_ends_or_fails_to_read_ends_reading) {
  const std::string limit_line = "Error (SCORES_FILE longer than 1 MB): the rest is not read\n";
  struct stream_case { const char* what; std::string text; bool accepted; };
  const stream_case cases[] = {
      {"comment lines", with_version("KNIGHT_VALUE 4700 0\n# more\n"), true},
      {"numbers", with_version("KNIGHT_VALUE 4700 0\n") + "1 ", true},
      {"zeros without a version", std::string(64, '\0'), false},
  };
  for (const stream_case& c : cases) {
    SCOPED_TRACE(c.what);
    endless_buf buf(c.text);
    std::istream in(&buf);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_scores(in), c.accepted ? 1 : 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (c.accepted) {
      EXPECT_EQ(printed, limit_line);
      EXPECT_EQ(scores[2], 4700);
    } else {
      EXPECT_EQ(printed.substr(printed.size() - std::strlen(WRONG_VERSION)), WRONG_VERSION);
    }
    EXPECT_LE(buf.handed_out(), SETTINGS_FILE_LIMIT + 4096);
    restore_defaults();
  }
  failing_buf failing(with_version("KNIGHT_VALUE 4700 0\nBISHOP_VALUE 50"));
  std::istream in(&failing);
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_scores(in), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), REFUSED + "BISHOP_VALUE 50 (end of file)\n");
  EXPECT_EQ(scores[2], 4700);
  EXPECT_EQ(scores[3], 4890);
}

// Something in the file's place that cannot be read (here a folder; a FIFO or a file the user
// may not read likewise) is reported with its reason; the run keeps the defaults, and nothing is
// written in that run, with a line that says so the first time learning would write.
TEST_F(score_file, a_file_that_cannot_be_read_is_reported_and_never_written) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  scores[2] = 4700;
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error(Can't read SCORES_FILE " + path + ": " + std::strerror(EISDIR) + ")\n" +
                UNREAD);
  EXPECT_EQ(scores[2], 4580);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_scores(), 0);
  EXPECT_EQ(write_scores(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), UNWRITTEN);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"score.par"});  // no temporary file
  EXPECT_FALSE(exists("score.par"));
}

// An unreadable score file in the program directory is reported and passed over: the working
// directory's file is read, and it is the one learning replaces.
TEST_F(score_file, an_unreadable_file_in_the_program_directory_passes_to_the_working_directory) {
  const std::string work = work_beside_the_program();
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  write_file(work + "/score.par", with_version("KNIGHT_VALUE 4600 0\n"));
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error(Can't read SCORES_FILE " + path + ": " + std::strerror(EISDIR) + ")\n");
  EXPECT_EQ(scores[2], 4600);
  scores[2] = 4800;
  EXPECT_EQ(write_scores(), 1);
  EXPECT_NE(file_bytes(work + "/score.par").find("KNIGHT_VALUE 4800 0"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(score_file, the_table_flag_sets_every_table_entry) {
  std::string g = golden();
  g.replace(g.find("PIECE_TABLES 1"), 14, "PIECE_TABLES 0");
  g.replace(g.find("#PIECE_TAB: PAWN STAGE_0\n   0"), 29, "#PIECE_TAB: PAWN STAGE_0\n  70");
  EXPECT_EQ(read_text(g), "");
  for (int k = SCORE_SCALARS; k < SCORE_ENTRIES; k++) ASSERT_EQ(lscores[k], 0) << k;
  EXPECT_EQ(lscores[1], 1);
  EXPECT_EQ(scores[table_entry(PAWN, 0, 0)], 70);
  EXPECT_EQ(proto_piece_sq[0][PAWN][0], 7);
}

TEST_F(score_file, wrong_version_keeps_the_defaults_and_the_file) {
  std::string g = golden();
  g.replace(g.find("VERSION 6.1"), 11, "VERSION 6.2");
  g.replace(g.find("KNIGHT_VALUE 4580"), 17, "KNIGHT_VALUE 4700");
  write_file(path, g);
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), WRONG_VERSION);
  EXPECT_EQ(scores[2], 4580);
  EXPECT_EQ(value[KNIGHT], 458);
  EXPECT_EQ(file_bytes(path), g);
}

TEST_F(score_file, a_failed_write_keeps_the_old_file) {
  const std::string old = with_version("KNIGHT_VALUE 4700 0\n");
  write_file(path, old);
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The new file cannot be written whole: files may not grow past 1024 bytes, as on a full disk
  // (the write then fails instead of ending the process); the message, captured in a file of its
  // own, still fits.
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlim_t was = limit.rlim_cur;
  const auto earlier = signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  scores[3] = 5000;
  testing::internal::CaptureStdout();
  const int written_now = write_scores();
  const std::string said = testing::internal::GetCapturedStdout();
  limit.rlim_cur = was;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  signal(SIGXFSZ, earlier);
  EXPECT_EQ(written_now, 0);
  EXPECT_EQ(said, "Error(NoScoreFile--cannot write " + path + ": " + std::strerror(EFBIG) + ")\n");
  EXPECT_EQ(file_bytes(path), old);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"score.par"});  // no temporary file
  EXPECT_EQ(scores[3], 5000);  // the vector in memory is kept
  // Once the way is free the same file is replaced.
  EXPECT_EQ(write_scores(), 1);
  EXPECT_NE(file_bytes(path).find("BISHOP_VALUE 5000 1"), std::string::npos);
}

TEST_F(score_file, the_file_read_from_the_program_directory_is_the_one_replaced) {
  // The program directory is tried first; the working directory is another one.
  const std::string work = work_beside_the_program();

  write_file(path, with_version("KNIGHT_VALUE 4700 0\n"));
  write_file(work + "/score.par", with_version("KNIGHT_VALUE 4600 0\n"));
  testing::internal::CaptureStdout();
  read_scores();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(scores[2], 4700);
  scores[2] = 4800;
  EXPECT_EQ(write_scores(), 1);
  EXPECT_NE(file_bytes(path).find("KNIGHT_VALUE 4800 0"), std::string::npos);
  EXPECT_EQ(file_bytes(work + "/score.par"), with_version("KNIGHT_VALUE 4600 0\n"));

  // With neither file the new one goes to the program directory.
  std::remove(path.c_str());
  std::remove((work + "/score.par").c_str());
  restore_defaults();  // the defaults are taken from the working weights
  testing::internal::CaptureStdout();
  read_scores();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), NO_FILE);
  EXPECT_EQ(file_bytes(path), golden());
  EXPECT_FALSE(exists(work + "/score.par"));
}

}  // namespace
