// The EPD test-suite runner: searches every position of a suite for a fixed time, judges the
// engine's move against the record's best moves (bm) or moves to avoid (am), and reports how many
// were right, when they were found, the speed and the mean solve time and depth, on the console
// and in a results file.
#include "control/game_rec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"
#include "control/display.h"
#include "control/epd.h"
#include "control/file_names.h"
#include "control/file_opening.h"
#include "control/input.h"
#include "control/settings.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/tree.h"

namespace {

enum { NAME_SIZE = 4096, SOLVE_TABLE = 300, TABLE_ROWS = 20, TABLE_COLUMNS = 15 };

// The first character of the next answer, the rest of its line dropped; -1 at end of input, 0
// for an answer that holds a NUL character (no answer at all).
int read_key() {
  char word[8];
  const input_status s = input_word(word, sizeof word);
  if (s == INPUT_EOF) return -1;
  input_drop_line();
  return s == INPUT_OK ? static_cast<unsigned char>(word[0]) : 0;
}

// A file name that cannot name the file meant, said and refused: one that holds a NUL character,
// or one too long for its buffer (cut, it would name another file).
bool refused_name(input_status s, const char* name) {
  if (s == INPUT_BAD) {
    std::printf("\nNot a file name (it holds a NUL character): %s\n", name);
  } else if (s == INPUT_LONG) {
    std::printf("\nFile name too long. \n");
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

// A float answer; 0 when the input ended or the answer is no positive number of seconds.
int read_seconds(float* out) {
  float value = 0.0f;
  const input_status s = input_float(&value);
  if (s == INPUT_EOF) return 0;
  if (s != INPUT_OK || !(value > 0.0f) || value > 1.0e6f) {
    input_drop_line();
    std::printf("\nNot a search time. \n");
    return 0;
  }
  *out = value;
  return 1;
}

// The suite file, read one line at a time. A read that fails before the end (a failing disk)
// keeps its reason, so that it is not taken for the end of the suite.
class suite_reader {
 public:
  // Only a regular file is opened: a folder is a file that cannot be read (some systems open it
  // and fail the first read, others refuse to open it), and a FIFO or a device would hold the
  // run until it gave something. Only a file that is not there counts as not opened; any other
  // failure (a file the user may not read, a loop of links) is one to read, with its reason.
  explicit suite_reader(const char* name) {
    f_ = open_without_waiting(name, &reason_, true);
    if (!f_ && errno == 0) error_ = EINVAL;  // no regular file: reason_ says what it is
    else if (!f_ && errno != ENOENT && errno != ENOTDIR) error_ = errno;
    else reason_.clear();
  }
  ~suite_reader() {
    if (f_) std::fclose(f_);
  }
  suite_reader(const suite_reader&) = delete;
  suite_reader& operator=(const suite_reader&) = delete;
  bool opened() const { return f_ != nullptr || error_ != 0; }
  // Reads the first character ahead: false when the file cannot be read at all.
  bool readable() {
    if (error_ != 0) return false;
    const int c = std::getc(f_);
    if (c != EOF) std::ungetc(c, f_);
    return !note_error();
  }
  // The next line without its line end (at most LINE_KEEP characters of it; *cut tells whether
  // it was longer); false at the end of the file or at a read error.
  bool next(std::string* line, bool* cut) {
    line->clear();
    *cut = false;
    bool any = false;
    for (int c = std::getc(f_); c != EOF; c = std::getc(f_)) {
      any = true;
      if (c == '\n') return true;
      if (line->size() < LINE_KEEP) line->push_back(static_cast<char>(c));
      else *cut = true;
    }
    return !note_error() && any;
  }
  bool failed() const { return error_ != 0; }
  const char* reason() const { return reason_.empty() ? std::strerror(error_) : reason_.c_str(); }

 private:
  static constexpr size_t LINE_KEEP = 1 << 16;  // far more than a record holds
  bool note_error() {
    if (error_ == 0 && std::ferror(f_)) error_ = errno != 0 ? errno : EIO;
    return error_ != 0;
  }
  std::FILE* f_ = nullptr;
  int error_ = 0;
  std::string reason_;  // what stands in the file's place when it is no regular file
};

// Running totals of one run.
struct suite_totals {
  int count = 0;
  int right = 0;
  uint64_t nodes = 0;
  int64_t time = 0;         // centiseconds
  float time_sq = 0.0f;     // sum of squared solve times of the solved positions
  float depth_sum = 0.0f;
  int depth_count = 0;
  int solve_times[SOLVE_TABLE];  // [position] whole seconds, -1 unsolved
  bool wrote_time_sq = false;
};

void print_table(std::FILE* out, const int* times) {
  std::fprintf(out, "           0    20    40    60    80   100   120   140   160   180   200   220   240   260   280\n");
  std::fprintf(out, "      -------------------------------------------------------------------------------------------\n");
  for (int r = 1; r <= TABLE_ROWS; r++) {
    std::fprintf(out, "%4d |", r);
    for (int c = 0; c < TABLE_COLUMNS; c++) std::fprintf(out, "%6d", times[TABLE_ROWS * c + r - 1]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
}

}  // namespace

void game_rec::test_suite(const char* file, const char* results, float seconds) {
  ts.test_mode = 1;
  ts.bmcount = 0;
  book = 0;
  book_learn_on = 0;
  post = 1;

  char suite_name[NAME_SIZE];
  char results_name[NAME_SIZE];
  bool interactive = false;
  // Names given on the command line are refused as typed ones are when they do not fit.
  if (!file) file = "";
  if (!results) results = "";
  std::snprintf(suite_name, sizeof suite_name, "%s", file);
  std::snprintf(results_name, sizeof results_name, "%s", results);
  input_status suite_status = std::strlen(file) < sizeof suite_name ? INPUT_OK : INPUT_LONG;
  input_status results_status = std::strlen(results) < sizeof results_name ? INPUT_OK : INPUT_LONG;
  if (seconds == 0.0f) {
    std::printf("\nEnter file name for test suite in EPD format: ");
    std::fflush(stdout);
    suite_status = input_whole_word(suite_name, sizeof suite_name);
    if (suite_status == INPUT_EOF) {
      ts.test_mode = 0;
      return;
    }
    std::printf("\nEnter file name for test results: ");
    std::fflush(stdout);
    results_status = input_whole_word(results_name, sizeof results_name);
    if (results_status == INPUT_EOF) {
      ts.test_mode = 0;
      return;
    }
    std::printf("\nInteractive run? (y/n): ");
    std::fflush(stdout);
    const int key = read_key();
    if (key < 0) {
      ts.test_mode = 0;
      return;
    }
    interactive = key == 'y';
    if (!interactive) {
      std::printf("\nEnter search time per move: ");
      std::fflush(stdout);
      if (!read_seconds(&seconds)) {
        ts.test_mode = 0;
        return;
      }
    }
  } else if (!(seconds > 0.0f) || seconds > 1.0e6f) {
    std::printf("\nNot a search time. \n");
    ts.test_mode = 0;
    return;
  }
  if (refused_name(suite_status, suite_name) || refused_name(results_status, results_name)) {
    ts.test_mode = 0;
    return;
  }

  std::printf("\n--------------------*** %s ***--------------------\n", suite_name);
  const bool wac = std::strcmp(suite_name, "wac.epd") == 0;

  suite_reader suite(suite_name);
  if (!suite.opened()) {
    std::printf("\nUnable to open file. \n");
    std::fflush(stdout);
    ts.test_mode = 0;
    return;
  }
  if (!suite.readable()) {
    std::printf("\nUnable to read file %s: %s\n", suite_name, suite.reason());
    std::fflush(stdout);
    ts.test_mode = 0;
    return;
  }
  // Opening the results file truncates it; when it is the suite itself the suite would be lost.
  if (same_file(suite_name, results_name)) {
    std::printf("\nThe results file is the test suite itself. \n");
    std::fflush(stdout);
    ts.test_mode = 0;
    return;
  }
  // Only a regular file is written, and none that may not be: a FIFO would hold the run, a
  // file the user may not write is left as it is.
  std::string why;
  std::FILE* out = open_for_writing(results_name, &why);
  if (!out) {
    std::printf("\nUnable to open results file. %s: %s\n", results_name, why.c_str());
    std::fflush(stdout);
    ts.test_mode = 0;
    return;
  }

  // A write to the results file that fails (a full disk, a file size limit) is said once; the
  // run goes on, on the console.
  bool results_failed = false;
  auto check_results = [&](bool written) {
    const int reason = errno;
    if (written || results_failed) return;
    results_failed = true;
    std::printf("\nUnable to write results file. %s: %s\n", results_name,
                std::strerror(reason != 0 ? reason : EIO));
    std::fflush(stdout);
  };

  static suite_totals totals;
  totals = suite_totals();
  for (int& t : totals.solve_times) t = -1;
  static epd_record rec;
  std::string line;
  bool cut = false;
  bool quit = false;

  while (!quit && suite.next(&line, &cut)) {
    // A record is read as it stands: one cut at a NUL character, or where its line outgrew what
    // is kept, would be another record.
    if (line.find('\0') != std::string::npos) {
      std::printf("\nSkipped a record that holds a NUL character\n");
      continue;
    }
    if (cut) {
      std::printf("\nSkipped a record too long to keep\n");
      continue;
    }
    const epd_status status = parse_epd_line(line.c_str(), &rec);
    if (status == EPD_END) break;
    if (status == EPD_BLANK) continue;
    ts.soltime = -1;
    if (status == EPD_BAD ||
        !setboard(rec.board, rec.side, rec.castling, rec.en_passant, rec.half_move_clock,
                  rec.move_number)) {
      std::printf("\nSkipped a record that is no position:%s\n", rec.label);
      continue;
    }
    std::snprintf(ts.h3, sizeof ts.h3, "%s", rec.opcode);
    ts.bmcount = rec.move_count;
    for (int i = 0; i < rec.move_count; i++) ts.bmoves[i] = pos.parse_move(rec.moves[i], &ts);
    p_side = pos.wtm;

    if (interactive) {
      drawboard();
    } else {
      std::printf("\n");
    }
    std::printf(pos.wtm == WHITE ? "\nWhite to Move" : "\nBlack to Move");
    std::printf("  Book Move(s):");
    for (int i = 0; i < ts.bmcount; i++) {
      char san[16];
      if (ts.bmoves[i]) {
        pos.print_move(ts.bmoves[i], san, &ts);
      } else {
        std::snprintf(san, sizeof san, "%s", rec.moves[i]);
      }
      std::printf(" %s%s", san, i + 1 < ts.bmcount ? "," : "");
    }
    std::printf("\n  Test Position: %s\b ", rec.label);

    float search_seconds = seconds;
    if (interactive) {
      std::printf("\n\nPress 's' to search, 'n' for the next position, 'q' to exit: ");
      std::fflush(stdout);
      const int key = read_key();
      if (key == 'n') continue;
      if (key >= 0 && key != 'q') {
        std::printf("Please enter a search time (in seconds): ");
        std::fflush(stdout);
      }
      if (key < 0 || key == 'q' || !read_seconds(&search_seconds)) {
        quit = true;
        break;
      }
    } else {
      std::printf("\n");
    }

    for (;;) {
      ts.shown_depth = 0;
      p_side = pos.wtm ^ 1;
      close_hash();
      open_hash();
      best = ts.search(pos, static_cast<int>(100.0f * search_seconds), half_move, this);
      p_side = pos.wtm;
      const int duration = GetTime() - ts.start_time;

      if (ts.bmcount != 0) {
        bool listed = false;
        for (int i = 0; i < ts.bmcount; i++) listed = listed || ts.bmoves[i] == best;
        const bool right = (ts.h3[0] == 'b' && listed) || (ts.h3[0] == 'a' && !listed);
        if (right) {
          totals.right++;
          if (ts.soltime < 0) ts.soltime = 0;
        }
      }
      if (ts.best_score <= 4999999) {
        totals.depth_sum += static_cast<float>(ts.shown_depth);
        totals.depth_count++;
      }
      totals.nodes += ts.nodes;
      totals.time += duration > 0 ? duration : 0;
      // A search shorter than a centisecond counts as one, so the speed stays finite.
      const double elapsed = static_cast<double>(totals.time > 0 ? totals.time : 1) * 0.01;
      const float speed = static_cast<float>(static_cast<uint64_t>(static_cast<double>(totals.nodes) / elapsed));
      if (ts.soltime > -1) totals.time_sq += ts.soltime * ts.soltime;
      if (wac && totals.count < SOLVE_TABLE) totals.solve_times[totals.count] = static_cast<int>(ts.soltime);
      totals.count++;

      char san[16] = "";
      if (best) pos.print_move(best, san, &ts);
      std::printf("\nSearched Move: %s\n", san);
      std::printf("Right = %d/%d Stime = %.3g Total NPS = %.3g", totals.right, totals.count,
                  static_cast<double>(ts.soltime), static_cast<double>(speed));
      std::fflush(stdout);
      const char* fmt = totals.wrote_time_sq ? "%.3g" : "%g";
      std::fprintf(out, "\n%s Smove: %s Stime = ", rec.label, san);
      std::fprintf(out, fmt, static_cast<double>(ts.soltime));
      std::fprintf(out, " Right = %d/%d Total NPS = ", totals.right, totals.count);
      std::fprintf(out, fmt, static_cast<double>(speed));
      if (totals.right >= 1) {
        const double mean = static_cast<double>(totals.time_sq / static_cast<float>(totals.right));
        std::printf(" <time_sq> = %.3g", mean);
        std::fprintf(out, " <time_sq> = ");
        std::fprintf(out, fmt, mean);
        totals.wrote_time_sq = true;
        fmt = "%.3g";
      }
      if (totals.depth_sum != 0.0f) {
        const double mean = static_cast<double>(totals.depth_sum / static_cast<float>(totals.depth_count));
        std::printf(" <depth> = %.3g", mean);
        std::fprintf(out, " <depth> = ");
        std::fprintf(out, fmt, mean);
      }
      errno = 0;
      check_results(std::fflush(out) == 0 && !std::ferror(out));

      if (!interactive) break;
      std::printf("\n\nPress 's' to search again, 'n' for the next position, 'q' to exit: ");
      std::fflush(stdout);
      const int key = read_key();
      if (key < 0 || key == 'q') {
        quit = true;
        break;
      }
      if (key != 's') break;
    }
  }

  if (suite.failed())
    std::printf("\nUnable to read file %s: %s\n", suite_name, suite.reason());
  else if (!quit)
    std::printf("\nNo more test positions.\n");
  if (wac && totals.count >= SOLVE_TABLE) {
    print_table(stdout, totals.solve_times);
    std::fprintf(out, "\n");
    print_table(out, totals.solve_times);
  }
  errno = 0;
  check_results(std::fflush(out) == 0 && !std::ferror(out));
  errno = 0;
  check_results(std::fclose(out) == 0);
  std::fflush(stdout);
  ts.test_mode = 0;
}
