// Reading and writing the score file. Its layout, as written: a comment block, the version line,
// one line "KEY value flag" per scalar weight, the table flag, then the 24 piece-square tables
// (pawn to king, stages 0 to 3 each), each a header line and eight lines of eight entries.
#include "learn/score_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/position.h"
#include "control/message_line.h"
#include "control/numbers.h"
#include "control/settings.h"
#include "control/settings_files.h"
#include "control/whole_file_writer.h"
#include "eval/eval.h"
#include "learn/weights.h"

namespace {

constexpr float SCORE_VERSION = 6.1f;
constexpr size_t WORD_MAX = 199;  // longest word that can be a key or a value
// Words too long to be a key or a value named one by one; a file of such words (no text file at
// all) has the rest counted in one line.
constexpr int LONG_WORDS_SHOWN = 5;
constexpr int TABLES = 24;

const char* const HEADER[] = {
    "# Scoring parameters file, for use with TD learning \n",
    "#\n",
    "# Scores are given in 1/1000 of a pawn.  The second number\n",
    "# is either a 1 or 0.  1 = learn this parameter. 0 = don't learn.\n",
    "# For the program to work properly, PAWN_VALUE must stay 1000\n",
    "# Updates are roughly 10 points each, so learning piece values\n",
    "# from zero will take a very long time\n",
    "#\n",
    "# If this file is deleted, a new one will be created with the defaults\n",
    "#\n",
    "# See search.par for a global variable to turn learning on/off\n\n",
};

const char* const PIECE_NAMES[7] = {"", "PAWN", "KNIGHT", "BISHOP", "ROOK", "QUEEN", "KING"};

// The file read or created at start-up, which every later write replaces; empty before.
std::string score_path;
// A file was there at start-up but could not be read: nothing is written in this run, so that
// learning cannot put the defaults over the user's values. Learning then says so once.
bool unread_file = false;
bool said_unwritten = false;

// The words of a score file, read through a settings reader (so that a read error ends them and
// a file that never ends is cut at its limit), with room to hand the last word back.
class score_words {
 public:
  explicit score_words(std::istream& in) : in_(in) {}

  // Reads the next white-space separated word into w. Returns 1 for a word, 0 at the end of the
  // input, -1 for a word longer than WORD_MAX, which is reported with its line and passed over.
  // A word that begins with "#" starts a comment however long it is: it is returned cut to
  // WORD_MAX characters, so that the caller skips the rest of its line as for any comment.
  int next(std::string& w) {
    if (held_) {
      held_ = false;
      w = held_word_;
      return 1;
    }
    w.clear();
    int c = in_.peek();
    while (c != EOF && std::isspace(static_cast<unsigned char>(c))) {
      in_.get();
      c = in_.peek();
    }
    if (c == EOF) return 0;
    const int line = in_.line();
    size_t length = 0;
    while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
      if (length++ < WORD_MAX) w.push_back(static_cast<char>(c));
      in_.get();
      c = in_.peek();
    }
    if (length <= WORD_MAX || w[0] == '#') return 1;
    if (++long_words_ <= LONG_WORDS_SHOWN) {
      end_message_line();
      std::printf("Error (word too long in SCORES_FILE, line %d): %.16s... skipped\n", line,
                  w.c_str());
    }
    return -1;
  }
  // Hands w, the word just read, back to be read again.
  void hand_back(const std::string& w) {
    held_word_ = w;
    held_ = true;
  }
  // Skips the rest of the line, however long.
  void skip_line() {
    for (int c = in_.get(); c != EOF && c != '\n'; c = in_.get()) {
    }
  }
  bool over_limit() const { return in_.over_limit(); }
  // The words too long that were not named.
  int long_words_unsaid() const {
    return long_words_ > LONG_WORDS_SHOWN ? long_words_ - LONG_WORDS_SHOWN : 0;
  }

 private:
  settings_reader in_;
  std::string held_word_;
  bool held_ = false;
  int long_words_ = 0;
};

enum number_read { NUMBER_TAKEN, NUMBER_REFUSED, NO_NUMBER };

// Reads the next word as an integer within low..high into *v. NUMBER_REFUSED for a number outside
// the range or a word too long to be one (the word is taken), NO_NUMBER for a word that is no
// number (handed back) or none at all. *word gets the word read.
number_read next_int(score_words& in, long long low, long long high, int* v, std::string* word) {
  const int got = in.next(*word);
  if (got < 0) {
    *word = "(a word too long)";
    return NUMBER_REFUSED;
  }
  if (got == 0) {
    word->clear();
    return NO_NUMBER;
  }
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(word->c_str(), &end, 10);
  // A NUL character in the word makes it no number, whatever stands before it.
  if (end == word->c_str() || end != word->c_str() + word->size()) {
    in.hand_back(*word);
    return NO_NUMBER;
  }
  if (errno || x < low || x > high) return NUMBER_REFUSED;
  *v = static_cast<int>(x);
  return NUMBER_TAKEN;
}

// A word read for a value, or what stood in its place: the end of the file.
std::string as_read(const std::string& word) { return word.empty() ? "(end of file)" : word; }

// Says that the value of what (a key, or a table entry) was not taken, with the words read for it.
void say_refused(const std::string& what, const std::string& words) {
  end_message_line();
  std::printf("Error (value refused in SCORES_FILE, default kept): %s %s\n", what.c_str(),
              words.c_str());
}

constexpr long long FLAG_LOW = INT32_MIN;
constexpr long long FLAG_HIGH = INT32_MAX;

// Reads a scalar key's value and learn flag into entry k; both keep their defaults, with a line
// that says so, unless both are numbers the entry accepts.
void read_scalar(score_words& in, int k) {
  std::string value_word, flag_word;
  int v = 0, flag = 0;
  const number_read value = next_int(in, entry_low(k), entry_high(k), &v, &value_word);
  if (value == NO_NUMBER) {
    say_refused(SCORE_KEYS[k].key, as_read(value_word));
    return;
  }
  const number_read flag_read = next_int(in, FLAG_LOW, FLAG_HIGH, &flag, &flag_word);
  if (value == NUMBER_REFUSED || flag_read != NUMBER_TAKEN) {
    say_refused(SCORE_KEYS[k].key, value_word + " " + as_read(flag_word));
    return;
  }
  scores[k] = v;
  lscores[k] = flag;
}

// Reads the table flag and the 24 tables behind it. A number outside an entry's range keeps that
// entry's default; a word that is no number ends the tables there (it is read again as a word).
void read_tables(score_words& in) {
  std::string w;
  int flag = 0;
  const number_read flag_read = next_int(in, FLAG_LOW, FLAG_HIGH, &flag, &w);
  if (flag_read != NUMBER_TAKEN) {
    say_refused("PIECE_TABLES", as_read(w));
    return;
  }
  for (int t = 0; t < TABLES; t++) {
    // A header word too long to read still counts as read.
    for (int j = 0; j < 3; j++)
      if (in.next(w) == 0) return;
    for (int i = 0; i < 64; i++) {
      const int k = SCORE_SCALARS + t * 64 + i;
      int v = 0;
      const number_read got = next_int(in, entry_low(k), entry_high(k), &v, &w);
      if (got == NUMBER_TAKEN) {
        scores[k] = v;
        lscores[k] = flag;
        continue;
      }
      say_refused(std::string(PIECE_NAMES[t / 4 + 1]) + " STAGE_" + std::to_string(t % 4) +
                      " entry " + std::to_string(i),
                  as_read(w));
      if (got == NO_NUMBER) return;
    }
  }
}

// Reads the words of in into the vector until the end or the size limit. Returns the version
// read (0 when none).
float read_words(std::istream& file) {
  score_words in(file);
  float version = 0;
  std::string w;
  for (int got; (got = in.next(w)) != 0;) {
    if (got < 0) continue;
    if (w[0] == '#') {
      in.skip_line();
    } else if (w == "VERSION") {
      // A version that is no number leaves the version unread; its word is read again.
      const int read = in.next(w);
      if (read == 0) break;
      if (read < 0) continue;
      double x = 0.0;
      if (whole_decimal(w.c_str(), w.size(), &x) && x > -1e30 && x < 1e30)
        version = static_cast<float>(x);
      else in.hand_back(w);
    } else if (w == "PIECE_TABLES") {
      read_tables(in);
    } else {
      const int k = w.find('\0') == std::string::npos ? score_key_index(w.c_str()) : -1;
      if (k >= 0) read_scalar(in, k);
    }
  }
  if (in.long_words_unsaid()) {
    end_message_line();
    std::printf("Error (%d more words too long in SCORES_FILE): skipped\n",
                in.long_words_unsaid());
  }
  if (in.over_limit()) {
    end_message_line();
    std::printf("Error (SCORES_FILE longer than 1 MB): the rest is not read\n");
  }
  return version;
}

// Writes the vector to path through a temporary file beside it. True when the file is in place;
// otherwise *error says why.
bool write_to(const std::string& path, std::string* error) {
  std::ostringstream text;
  write_scores(text);
  return write_whole_file(path, text.str(), true, error);
}

}  // namespace

void write_scores(std::ostream& out) {
  for (const char* line : HEADER) out << line;
  char buf[64];
  std::snprintf(buf, sizeof buf, "VERSION %g\n", static_cast<double>(SCORE_VERSION));
  out << buf;
  for (int k = 0; k < SCORE_SCALARS; k++) {
    std::snprintf(buf, sizeof buf, "%s%s %d %d", k ? "\n" : "", SCORE_KEYS[k].key, scores[k],
                  lscores[k]);
    out << buf;
  }
  std::snprintf(buf, sizeof buf, "\nPIECE_TABLES %d", lscores[SCORE_SCALARS]);
  out << buf;
  for (int p = PAWN; p <= KING; p++) {
    for (int s = 0; s < 4; s++) {
      std::snprintf(buf, sizeof buf, "\n#PIECE_TAB: %s STAGE_%d\n", PIECE_NAMES[p], s);
      out << buf;
      for (int i = 0; i < 64; i++) {
        std::snprintf(buf, sizeof buf, "%4d ", scores[table_entry(p, s, i)]);
        out << buf;
        if (i % 8 == 7) out << '\n';
      }
    }
  }
}

int read_scores(std::istream& in) {
  fill_pars();
  const float version = read_words(in);
  if (version != SCORE_VERSION) {
    end_message_line();
    std::fputs("Error(Wrong version of SCORES_FILE, using defaults; delete file and restart to "
               "have new version created)\n",
               stdout);
    std::fflush(stdout);
    fill_pars();
    return 0;
  }
  set_scores();
  return 1;
}

void read_scores() {
  fill_pars();
  score_path.clear();
  unread_file = false;
  said_unwritten = false;
  std::string text;
  const settings_status status = find_settings_file(std::string(exec_path) + SCORES_FILE,
                                                    SCORES_FILE, "SCORES_FILE", &text, &score_path);
  if (status == SETTINGS_READ) {
    std::istringstream in(text);
    read_scores(in);
    return;
  }
  unread_file = status == SETTINGS_UNREADABLE;
  end_message_line();
  if (unread_file) {
    std::fputs("Error(SCORES_FILE not read, using defaults; learning will not write it)\n", stdout);
    std::fflush(stdout);
    return;
  }
  std::fputs("Error(No SCORES_FILE file, using defaults and creating a new one)\n", stdout);
  std::fflush(stdout);
  write_scores();
}

int write_scores() {
  if (score_path.empty() && unread_file) {
    if (!said_unwritten) {
      std::fputs("Error(NoScoreFile--the SCORES_FILE that could not be read is left as it is)\n",
                 stdout);
      std::fflush(stdout);
      said_unwritten = true;
    }
    return 0;
  }
  // The reason said is that of the first place tried, where the file belongs.
  std::string error;
  if (!score_path.empty()) {
    if (write_to(score_path, &error)) return 1;
  } else {
    const std::string candidates[2] = {std::string(exec_path) + SCORES_FILE, SCORES_FILE};
    for (const std::string& path : candidates) {
      std::string why;
      if (write_to(path, &why)) {
        score_path = path;
        return 1;
      }
      if (error.empty()) error = why;
    }
  }
  end_message_line();
  std::printf("Error(NoScoreFile--%s)\n", error.c_str());
  std::fflush(stdout);
  return 0;
}
