// Reading and writing the score file. Its layout, as written: a comment block, the version line,
// one line "KEY value flag" per scalar weight, the table flag, then the 24 piece-square tables
// (pawn to king, stages 0 to 3 each), each a header line and eight lines of eight entries.
#include "learn/score_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "board/position.h"
#include "control/files.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "learn/weights.h"


namespace {

constexpr float SCORE_VERSION = 6.1f;
constexpr size_t WORD_MAX = 199;     // longest word read
constexpr size_t COMMENT_MAX = 198;  // longest rest of a comment line skipped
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

// Reads the next white-space separated word of in into w. Returns 1 for a word, 0 at the end of
// the input, -1 for a word longer than WORD_MAX.
int next_word(std::istream& in, std::string& w) {
  w.clear();
  std::streambuf* sb = in.rdbuf();
  int c = sb->sgetc();
  while (c != EOF && std::isspace(static_cast<unsigned char>(c))) c = sb->snextc();
  if (c == EOF) return 0;
  while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
    if (w.size() == WORD_MAX) return -1;
    w.push_back(static_cast<char>(c));
    c = sb->snextc();
  }
  return 1;
}

// Skips the rest of the line. Returns 0 when the rest is longer than COMMENT_MAX.
bool skip_line(std::istream& in) {
  std::streambuf* sb = in.rdbuf();
  for (size_t n = 0;; n++) {
    const int c = sb->sbumpc();
    if (c == EOF || c == '\n') return true;
    if (n == COMMENT_MAX) return false;
  }
}

// Reads the next word as an integer within low..high. Returns 0 (and leaves *v) when there is no
// word or it is not such a number.
bool next_int(std::istream& in, long low, long high, int* v) {
  std::string w;
  if (next_word(in, w) != 1) return false;
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(w.c_str(), &end, 10);
  if (errno || end == w.c_str() || *end || x < low || x > high) return false;
  *v = static_cast<int>(x);
  return true;
}

bool next_float(std::istream& in, float* v) {
  std::string w;
  if (next_word(in, w) != 1) return false;
  char* end = nullptr;
  const float x = std::strtof(w.c_str(), &end);
  if (end == w.c_str() || *end) return false;
  *v = x;
  return true;
}

// Reads the words of in into the vector until the end, or up to the first word that cannot be
// used: an over-long word or comment, or a value that is not a number within its entry's range.
// Returns the version read (0 when none).
float read_words(std::istream& in) {
  float version = 0;
  std::string w;
  constexpr long FLAG_LOW = -2147483647L - 1;
  constexpr long FLAG_HIGH = 2147483647L;
  while (next_word(in, w) == 1) {
    if (w[0] == '#') {
      if (!skip_line(in)) break;
    } else if (w == "VERSION") {
      if (!next_float(in, &version)) break;
    } else if (w == "PIECE_TABLES") {
      int flag = 0;
      if (!next_int(in, FLAG_LOW, FLAG_HIGH, &flag)) break;
      bool ok = true;
      for (int t = 0; ok && t < TABLES; t++) {
        for (int j = 0; ok && j < 3; j++) ok = next_word(in, w) == 1;
        for (int i = 0; ok && i < 64; i++) {
          const int k = SCORE_SCALARS + t * 64 + i;
          ok = next_int(in, entry_low(k), entry_high(k), &scores[k]);
          if (ok) lscores[k] = flag;
        }
      }
      if (!ok) break;
    } else {
      const int k = score_key_index(w.c_str());
      if (k < 0) continue;
      if (!next_int(in, entry_low(k), entry_high(k), &scores[k])) break;
      if (!next_int(in, FLAG_LOW, FLAG_HIGH, &lscores[k])) break;
    }
  }
  return version;
}

// Writes the vector to path through path + ".tmp". 1 when the file is in place.
bool write_to(const std::string& path) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    write_scores(out);
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
    out.close();
    if (out.fail()) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (!replace_file(tmp, path)) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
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
  const std::string candidates[2] = {std::string(exec_path) + SCORES_FILE, SCORES_FILE};
  for (const std::string& path : candidates) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    score_path = path;
    read_scores(in);
    return;
  }
  std::fputs("Error(No SCORES_FILE file, using defaults and creating a new one)\n", stdout);
  std::fflush(stdout);
  write_scores();
}

int write_scores() {
  if (!score_path.empty()) {
    if (write_to(score_path)) return 1;
  } else {
    const std::string candidates[2] = {std::string(exec_path) + SCORES_FILE, SCORES_FILE};
    for (const std::string& path : candidates) {
      if (write_to(path)) {
        score_path = path;
        return 1;
      }
    }
  }
  std::fputs("Error(NoScoreFile)", stdout);
  std::fflush(stdout);
  return 0;
}
