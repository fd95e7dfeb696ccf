#include "control/control.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "control/files.h"
#include "control/game_rec.h"
#include "control/message_line.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "search/hash.h"

void resize_hash(long long mb) {
  if (mb < 0) mb = -mb;
  if (mb > MAX_HASH_MB) mb = MAX_HASH_MB;
  HASH_SIZE = static_cast<int>(mb);
  close_hash();
  set_hash_size(static_cast<unsigned>(HASH_SIZE));
}

void set_program_directory(const char* argv0) {
  exec_path[0] = 0;
  if (!argv0) return;
  const char* cut = nullptr;
  for (const char* c = argv0; *c; ++c)
    if (is_path_separator(*c)) cut = c;
  if (!cut) return;
  if (cut == argv0) {
    std::strcpy(exec_path, "./");
    return;
  }
  const size_t length = static_cast<size_t>(cut - argv0) + 1;
  // A folder name cut to fit would name another folder: without room for the whole name the
  // program has no folder of its own and finds its files in the working directory.
  if (length >= sizeof exec_path) {
    std::printf("Error(Program folder name too long--using the working directory)\n");
    return;
  }
  std::memcpy(exec_path, argv0, length);
  exec_path[length] = 0;
}

namespace {

enum key_kind { KEY_INT, KEY_FLOAT, KEY_DOUBLE, KEY_WORD };

struct param_key {
  const char* key;
  key_kind kind;
  void* target;
  bool learning_only = false;  // a key of the learning form only
};

const param_key KEYS[] = {
    {"NULL_MOVE", KEY_INT, &NULL_MOVE},
    {"VERIFY_MARGIN", KEY_INT, &VERIFY_MARGIN},
    {"NO_ROOT_LMR_SCORE", KEY_INT, &NO_ROOT_LMR_SCORE},
    {"EXTEND_TIME_SCORE", KEY_INT, &EXTEND_TIME_SCORE},
    {"EGTB_PATH", KEY_WORD, EGTB_PATH},
    {"EGTB_CACHE_SIZE", KEY_FLOAT, &CACHE_SIZE},
    {"LOG", KEY_INT, &logging},
    {"GAMBIT_SCORE", KEY_INT, &GAMBIT_SCORE},
    {"MAX_LOGS", KEY_INT, &MAX_LOGS},
    {"BOOK_FILE", KEY_WORD, BOOK_FILE},
    {"START_BOOK", KEY_WORD, START_BOOK},
    {"HASH", KEY_INT, &HASH_SIZE},
    {"XBOARD", KEY_INT, &xboard},
    {"CHESS_SKILL", KEY_INT, &CHESS_SKILL},
    {"SCORES_FILE", KEY_WORD, SCORES_FILE, true},
    {"TD_ALPHA", KEY_DOUBLE, &TD_ALPHA, true},
    {"TD_LAMBDA", KEY_DOUBLE, &TD_LAMBDA, true},
    {"BOOK_LEARNING", KEY_INT, &BOOK_LEARNING, true},
    {"SCORE_LEARNING", KEY_INT, &SCORE_LEARNING, true},
    {"EARLY_EXIT", KEY_INT, &EARLY_EXIT, true},
};

// Word values are held in buffers of this many characters (the terminating zero included).
constexpr size_t WORD_VALUE_SIZE = 4096;

// Reads one white-space delimited word and the number of its line. A word too long for a value
// buffer is read whole, its start kept, and is marked too long by its length. False at the end
// of the file.
bool read_word(settings_reader& in, std::string& word, int* line) {
  word.clear();
  int c;
  while ((c = in.get()) != EOF && std::isspace(c)) {
  }
  if (c == EOF) return false;
  *line = in.line();
  word.push_back(static_cast<char>(c));
  while ((c = in.peek()) != EOF && !std::isspace(c)) {
    in.get();
    if (word.size() < WORD_VALUE_SIZE) word.push_back(static_cast<char>(c));
  }
  return true;
}

// Words too long to be a key or a value named one by one; a file of such words (no text file at
// all) has the rest counted in one line.
constexpr int LONG_WORDS_SHOWN = 5;

// Reports a word that is too long to be a key or a value; true when word is one. *count counts
// them.
bool said_too_long(const std::string& word, int line, int* count) {
  if (word.size() < WORD_VALUE_SIZE) return false;
  if (++*count <= LONG_WORDS_SHOWN)
    std::printf("Error (word too long in search.par, line %d): %.16s... skipped\n", line,
                word.c_str());
  return true;
}

void skip_line(settings_reader& in) {
  for (int c = in.get(); c != EOF && c != '\n'; c = in.get()) {
  }
}

// Converts a whole word to a number of the key's kind; false when it is none.
bool to_int(const std::string& w, int* out) {
  if (w.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(w.c_str(), &end, 10);
  if (errno == ERANGE || *end || end == w.c_str() || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  *out = static_cast<int>(v);
  return true;
}

bool to_double(const std::string& w, double* out) {
  if (w.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(w.c_str(), &end);
  if (errno == ERANGE || *end || end == w.c_str() || !(v > -1e30 && v < 1e30)) return false;
  *out = v;
  return true;
}

bool to_float(const std::string& w, float* out) {
  double v;
  if (!to_double(w, &v)) return false;
  *out = static_cast<float>(v);
  return true;
}

}  // namespace

int read_params(std::istream& file) {
  settings_reader in(file);
  int hash_given = 0;
  std::string word, value;
  int line = 0;
  int long_words = 0;
  while (read_word(in, word, &line)) {
    if (word[0] == '#') {
      skip_line(in);
      continue;
    }
    const param_key* key = nullptr;
    for (const param_key& k : KEYS)
      if (word == k.key && (learning_form || !k.learning_only)) key = &k;
    if (!key) {
      said_too_long(word, line, &long_words);
      skip_line(in);
      continue;
    }
    if (!read_word(in, value, &line)) break;
    if (said_too_long(value, line, &long_words)) {
      skip_line(in);
      continue;
    }
    bool ok = false;
    switch (key->kind) {
      case KEY_INT: {
        int v;
        ok = to_int(value, &v);
        if (ok) *static_cast<int*>(key->target) = v;
        break;
      }
      case KEY_FLOAT: {
        float v;
        ok = to_float(value, &v);
        if (ok) *static_cast<float*>(key->target) = v;
        break;
      }
      case KEY_DOUBLE: {
        double v;
        ok = to_double(value, &v);
        if (ok) *static_cast<double*>(key->target) = v;
        break;
      }
      case KEY_WORD:
        ok = true;
        std::memcpy(key->target, value.c_str(), value.size() + 1);
        break;
    }
    if (!ok) {
      std::printf("Error (bad value in search.par): %s\n", key->key);
      skip_line(in);
      continue;
    }
    if (key->target == &HASH_SIZE) {
      if (HASH_SIZE < 0) HASH_SIZE = HASH_SIZE == std::numeric_limits<int>::min()
                                         ? std::numeric_limits<int>::max()
                                         : -HASH_SIZE;
      hash_given = 1;
    }
  }
  if (long_words > LONG_WORDS_SHOWN)
    std::printf("Error (%d more words too long in search.par): skipped\n",
                long_words - LONG_WORDS_SHOWN);
  if (in.over_limit()) std::printf("Error (search.par longer than 1 MB): the rest is not read\n");
  return hash_given;
}

void read_param_file() {
  std::string text, found;
  const settings_status status = find_settings_file(std::string(exec_path) + "search.par",
                                                    "search.par", "parameter file", &text, &found);
  if (status == SETTINGS_READ) {
    std::istringstream in(text);
    if (read_params(in)) resize_hash(HASH_SIZE);
  } else if (status == SETTINGS_MISSING) {
    std::printf("Error(NoParFile--Using defaults)");
    output_line_open = 1;
    message_line_open = 1;
  }
}

namespace {

// Parses a whole argument as a number; false when it is none.
bool arg_number(const char* text, double* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (errno == ERANGE || *end || !(v > -1e30 && v < 1e30)) return false;
  *out = v;
  return true;
}

}  // namespace

int apply_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "xb")) {
      xboard = 1;
    } else if (!std::strcmp(a, "hash")) {
      int mb;
      if (i + 1 < argc && to_int(argv[i + 1], &mb)) {
        resize_hash(mb);
      } else {
        end_message_line();
        std::printf("Error (bad argument): hash\n");
      }
      if (i + 1 < argc) ++i;
    } else if (!std::strcmp(a, "setvalue")) {
      double v;
      if (i + 2 < argc && arg_number(argv[i + 2], &v)) {
        set_score_value(argv[i + 1], static_cast<float>(v));
      } else {
        end_message_line();
        std::printf("Error (bad argument): setvalue\n");
      }
      i += i + 2 < argc ? 2 : argc - 1 - i;
    } else if (!std::strcmp(a, "test")) {
      double seconds;
      if (i + 3 >= argc || !arg_number(argv[i + 3], &seconds) || seconds < 0) {
        end_message_line();
        std::printf("Error (bad argument): test\n");
        return 1;
      }
      game.test_suite(argv[i + 1], argv[i + 2], static_cast<float>(seconds));
      return 0;
    }
  }
  return -1;
}
