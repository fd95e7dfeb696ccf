// The arguments of the xboard protocol read as text: time-control bases, edit-mode words and the
// playing-strength option. Pure text work, kept apart so it can be tested on its own.
#include "control/xboard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/position.h"

double level_base_seconds(const char* word) {
  char* end = nullptr;
  const double minutes = std::strtod(word, &end);
  if (end == word || !std::isfinite(minutes) || minutes < 0.0 || minutes > MAX_BASE_MINUTES) return -1.0;
  double seconds = minutes * 60.0;
  if (*end == ':') {
    const char* s = end + 1;
    const double extra = std::strtod(s, &end);
    if (end == s || !std::isfinite(extra) || extra < 0.0 || extra > MAX_BASE_EXTRA_SECONDS) return -1.0;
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
  const char* eq = std::strchr(rest, '=');
  if (!eq) return 0;
  static const char NAME[] = " Playing Strength";
  if (static_cast<size_t>(eq - rest) != sizeof NAME - 1 || std::strncmp(rest, NAME, sizeof NAME - 1)) {
    return 0;
  }
  char* end = nullptr;
  const long value = std::strtol(eq + 1, &end, 10);
  if (end == eq + 1) return 0;
  *skill = value < 1 ? 1 : value > 100 ? 100 : static_cast<int>(value);
  return 1;
}
