#include "control/control.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "control/file_names.h"
#include "control/game_rec.h"
#include "control/message_line.h"
#include "control/numbers.h"
#include "control/settings.h"
#include "control/settings_files.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/tb_probe.h"

void resize_hash(long long mb) {
  if (mb < 0) mb = -mb;
  HASH_SIZE = static_cast<int>(mb < MAX_HASH_MB ? mb : MAX_HASH_MB);
  close_hash();
  // set_hash_size keeps the budget within its limits and says so when it changes it.
  const long long most = std::numeric_limits<unsigned>::max();
  set_hash_size(static_cast<unsigned>(mb < most ? mb : most));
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

// What a number outside its key's range gets.
enum range_rule {
  RANGE_REFUSE,  // refused with a line that names the key; the setting keeps its value
  RANGE_CLAMP,   // taken as the nearer end of the range, with a line that says so
  RANGE_LABEL,   // the key is also a setvalue label: the label table's range, refused outside
};

struct param_key {
  const char* key;
  key_kind kind;
  void* target;
  range_rule rule;
  double low;   // smallest number accepted (RANGE_LABEL: unused)
  double high;  // largest number accepted (RANGE_LABEL: unused)
  bool learning_only = false;  // a key of the learning form only
};

constexpr double ANY_LOW = std::numeric_limits<int>::min();
constexpr double ANY_HIGH = std::numeric_limits<int>::max();
// The bound of the learning evaluation's early-return margin: the bound of every evaluation
// weight, which keeps its sums with any score inside int.
constexpr double MARGIN_LIMIT = 1000000;

// Every key with the range of its value. Switches (non-zero is on), the log count (whose sign
// picks how logs are named) and the unused GAMBIT_SCORE take any int. HASH takes any int too:
// its absolute value is the budget, which the table sizing keeps within its limits and says so.
// The playing strength is held to 1..100. TD_LAMBDA is a decay, 0..1, which keeps the weighted
// sums of the learner finite; TD_ALPHA is a rate, 0..1000000.
const param_key KEYS[] = {
    {"NULL_MOVE", KEY_INT, &NULL_MOVE, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"VERIFY_MARGIN", KEY_INT, &VERIFY_MARGIN, RANGE_LABEL, 0, 0},
    {"NO_ROOT_LMR_SCORE", KEY_INT, &NO_ROOT_LMR_SCORE, RANGE_LABEL, 0, 0},
    {"EXTEND_TIME_SCORE", KEY_INT, &EXTEND_TIME_SCORE, RANGE_LABEL, 0, 0},
    {"EGTB_PATH", KEY_WORD, EGTB_PATH, RANGE_REFUSE, 0, 0},
    {"EGTB_CACHE_SIZE", KEY_FLOAT, &CACHE_SIZE, RANGE_REFUSE, 0, MAX_CACHE_SIZE},
    {"LOG", KEY_INT, &logging, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"GAMBIT_SCORE", KEY_INT, &GAMBIT_SCORE, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"MAX_LOGS", KEY_INT, &MAX_LOGS, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"BOOK_FILE", KEY_WORD, BOOK_FILE, RANGE_REFUSE, 0, 0},
    {"START_BOOK", KEY_WORD, START_BOOK, RANGE_REFUSE, 0, 0},
    {"HASH", KEY_INT, &HASH_SIZE, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"XBOARD", KEY_INT, &xboard, RANGE_REFUSE, ANY_LOW, ANY_HIGH},
    {"CHESS_SKILL", KEY_INT, &CHESS_SKILL, RANGE_CLAMP, 1, 100},
    {"SCORES_FILE", KEY_WORD, SCORES_FILE, RANGE_REFUSE, 0, 0, true},
    {"TD_ALPHA", KEY_DOUBLE, &TD_ALPHA, RANGE_REFUSE, 0, 1000000, true},
    {"TD_LAMBDA", KEY_DOUBLE, &TD_LAMBDA, RANGE_REFUSE, 0, 1, true},
    {"BOOK_LEARNING", KEY_INT, &BOOK_LEARNING, RANGE_REFUSE, ANY_LOW, ANY_HIGH, true},
    {"SCORE_LEARNING", KEY_INT, &SCORE_LEARNING, RANGE_REFUSE, ANY_LOW, ANY_HIGH, true},
    {"EARLY_EXIT", KEY_INT, &EARLY_EXIT, RANGE_REFUSE, -MARGIN_LIMIT, MARGIN_LIMIT, true},
};

// The key of this form named key, or null.
const param_key* find_key(const char* key) {
  for (const param_key& k : KEYS)
    if (std::strcmp(key, k.key) == 0 && (learning_form || !k.learning_only)) return &k;
  return nullptr;
}

// The range of a number of key k.
void key_range(const param_key& k, double* low, double* high) {
  float label_low = 0, label_high = 0;
  if (k.rule == RANGE_LABEL && score_value_range(k.key, &label_low, &label_high)) {
    *low = label_low;
    *high = label_high;
    return;
  }
  *low = k.low;
  *high = k.high;
}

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

// Converts a whole word to a number of the key's kind, written in decimal; false when it is
// none. A word that holds a NUL character is none, whatever stands before the NUL.
bool to_int(const std::string& w, int* out) {
  if (w.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(w.c_str(), &end, 10);
  if (errno == ERANGE || end != w.c_str() + w.size() || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  *out = static_cast<int>(v);
  return true;
}

bool to_double(const std::string& w, double* out) {
  double v = 0.0;
  if (!whole_decimal(w.c_str(), w.size(), &v) || !(v > -1e30 && v < 1e30)) return false;
  *out = v;
  return true;
}

}  // namespace

bool setting_range(const char* key, double* low, double* high) {
  if (const param_key* k = find_key(key)) {
    if (k->kind == KEY_WORD) return false;
    key_range(*k, low, high);
    return true;
  }
  float label_low = 0, label_high = 0;
  if (!score_value_range(key, &label_low, &label_high)) return false;
  *low = label_low;
  *high = label_high;
  return true;
}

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
    // A word that holds a NUL character is no key, whatever stands before the NUL.
    const param_key* key =
        word.find('\0') == std::string::npos ? find_key(word.c_str()) : nullptr;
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
    if (key->kind == KEY_WORD) {
      // A name cut at a NUL character would name another file.
      if (value.find('\0') != std::string::npos) {
        std::printf("Error (bad value in search.par): %s\n", key->key);
        skip_line(in);
        continue;
      }
      std::memcpy(key->target, value.c_str(), value.size() + 1);
      continue;
    }
    double v = 0;
    int whole = 0;
    const bool ok = key->kind == KEY_INT ? to_int(value, &whole) : to_double(value, &v);
    if (!ok) {
      std::printf("Error (bad value in search.par): %s\n", key->key);
      skip_line(in);
      continue;
    }
    if (key->kind == KEY_INT) v = whole;
    double low, high;
    key_range(*key, &low, &high);
    if (v < low || v > high) {
      // Both ends are numbers of the key's type: a clamped value converts exactly.
      const bool clamp = key->rule == RANGE_CLAMP;
      std::printf("Error (value out of range in search.par): %s %s (%.10g to %.10g)%s",
                  key->key, value.c_str(), low, high, clamp ? "" : "\n");
      if (!clamp) {
        skip_line(in);
        continue;
      }
      v = v < low ? low : high;
      std::printf(", using %.10g\n", v);
    }
    switch (key->kind) {
      case KEY_INT: *static_cast<int*>(key->target) = static_cast<int>(v); break;
      case KEY_FLOAT: *static_cast<float*>(key->target) = static_cast<float>(v); break;
      case KEY_DOUBLE: *static_cast<double*>(key->target) = v; break;
      case KEY_WORD: break;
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

// Parses a whole argument as a number written in decimal, at most limit either way; false when
// it is none.
bool arg_number(const char* text, double* out, double limit = 1e30) {
  double v = 0.0;
  if (!text || !whole_decimal(text, std::strlen(text), &v) || !(v > -limit && v < limit))
    return false;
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
      // Any finite number goes to the label, which refuses one outside its range by name.
      if (i + 2 < argc && arg_number(argv[i + 2], &v, std::numeric_limits<double>::infinity())) {
        set_score_value(argv[i + 1], v);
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
