// The arguments of the xboard protocol read as text: time-control bases, edit-mode words and the
// playing-strength option. Text work, kept apart so it can be tested on its own.
#include "control/xboard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "control/control.h"
#include "control/message_line.h"
#include "control/numbers.h"

double level_base_seconds(const char* word) {
  double minutes = 0.0;
  const size_t n = read_decimal(word, &minutes);
  if (n == 0 || !std::isfinite(minutes) || minutes < 0.0 || minutes > MAX_BASE_MINUTES) return -1.0;
  double seconds = minutes * 60.0;
  if (word[n] == ':') {
    double extra = 0.0;
    if (read_decimal(word + n + 1, &extra) == 0 || !std::isfinite(extra) || extra < 0.0 ||
        extra > MAX_BASE_EXTRA_SECONDS)
      return -1.0;
    seconds += extra;
  }
  return seconds;
}

edit_action parse_edit_word(const char* word) {
  edit_action a{EDIT_IGNORE, 0, EMPTY};
  switch (word[0]) {
    case '#': a.kind = EDIT_CLEAR; return a;
    case 'c': a.kind = EDIT_COLOUR; return a;
    case '.': a.kind = EDIT_DONE; return a;
    case '\0': return a;
    default: break;
  }
  const char file = word[1];
  const char rank = file ? word[2] : '\0';
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return a;
  a.kind = EDIT_PLACE;
  a.square = (file - 'a') + 8 * (rank - '1');
  const char* types = "PNBRQK";
  const char* t = std::strchr(types, word[0]);
  a.type = t ? static_cast<int>(t - types) + PAWN : EMPTY;
  return a;
}

void edit_board_text(const char* sq, char* out) {
  static const char letters[] = " pnbrqk  PNBRQK";
  int n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = sq[file + 8 * rank];
      if (code == EMPTY) {
        empty++;
        continue;
      }
      if (empty) out[n++] = static_cast<char>('0' + empty);
      empty = 0;
      out[n++] = letters[code & 15];
    }
    if (empty) out[n++] = static_cast<char>('0' + empty);
    if (rank) out[n++] = '/';
  }
  out[n] = '\0';
}

int parse_strength_option(const char* rest, int* skill) {
  // The name follows the word option after blanks or tabs, as any word follows another.
  if (*rest != ' ' && *rest != '\t') return 0;
  while (*rest == ' ' || *rest == '\t') rest++;
  const char* eq = std::strchr(rest, '=');
  if (!eq) return 0;
  static const char NAME[] = "Playing Strength";
  if (static_cast<size_t>(eq - rest) != sizeof NAME - 1 || std::strncmp(rest, NAME, sizeof NAME - 1)) {
    return 0;
  }
  char* end = nullptr;
  long value = std::strtol(eq + 1, &end, 10);
  if (end == eq + 1) return 0;
  // The range of the parameter file's CHESS_SKILL; a strength outside it is held to it.
  double low = 1, high = 100;
  setting_range("CHESS_SKILL", &low, &high);
  if (value < low || value > high) {
    const char* number = eq + 1;
    while (number < end && (*number == ' ' || *number == '\t')) number++;
    value = static_cast<long>(value < low ? low : high);
    end_message_line();
    std::printf("Error (value out of range): Playing Strength %.*s (%.10g to %.10g), using %ld\n",
                static_cast<int>(end - number), number, low, high, value);
    std::fflush(stdout);
  }
  *skill = static_cast<int>(value);
  return 1;
}
