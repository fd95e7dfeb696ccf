// Move text: standard algebraic notation out, SAN or coordinate notation in. Both sides work
// against the generated move list, so a text always names a move the position really has.
#include <cstring>

#include "board/move_letters.h"
#include "board/position.h"
#include "eval/values.h"
#include "search/tree.h"

namespace {

// Search record for callers that have none; the generator only reads its killers and history.
tree_search* scratch_tree() {
  static tree_search scratch;
  return &scratch;
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters that end a move text: the check and mate marks and the annotation marks.
bool ends_move(char c) { return c == '\0' || c == '+' || c == '#' || c == '!' || c == '?'; }

// The castling texts: 'O', '0' or 'o' in the form "X-X" or "X-X-X", optionally followed by
// check, mate and annotation marks. Returns 1 for king side, 2 for queen side, 0 otherwise.
int castling_text(const char* t) {
  char c = t[0];
  if (t[1] != '-' || t[2] != c) return 0;
  int wing = 1;
  int i = 3;
  if (t[3] == '-') {
    if (t[4] != c) return 0;
    wing = 2;
    i = 5;
  }
  if (t[i] == '+' || t[i] == '#') i++;
  while (t[i] == '!' || t[i] == '?') i++;
  return t[i] == '\0' ? wing : 0;
}

}  // namespace

void position::print_move(move m, char* out, tree_search* ts) {
  if (!ts) ts = scratch_tree();
  char* p = out;
  *p = '\0';
  int from = m.from;
  int to = m.to;
  if (from < 0 || from > 63 || to < 0 || to > 63) return;

  move_list list;
  allmoves(&list, ts);
  bool generated = false;
  for (int i = 0; i < list.count; i++) {
    if (list.mv[i].m == m) generated = true;
  }

  int piece = piece_type(sq[from]);
  if (m.type & MOVE_CASTLE) {
    const char* text = file_of(to) == 2 ? "O-O-O" : "O-O";
    std::strcpy(p, text);
    p += std::strlen(text);
  } else {
    if (piece >= KNIGHT) *p++ = name[piece];
    if (piece >= KNIGHT && piece <= QUEEN) {
      // Another piece of the same kind reaching the same square: name the file, and the whole
      // square when one of the others stands on the same file.
      bool other = false;
      bool same_file = false;
      for (int i = 0; i < list.count; i++) {
        const move& g = list.mv[i].m;
        if (g.to != to || g.from == from || piece_type(sq[g.from]) != piece) continue;
        other = true;
        if (file_of(g.from) == file_of(from)) same_file = true;
      }
      if (other) *p++ = static_cast<char>('a' + file_of(from));
      if (same_file) *p++ = static_cast<char>('1' + rank_of(from));
    }
    if (m.type & MOVE_CAPTURE) {
      if (piece == PAWN) *p++ = static_cast<char>('a' + file_of(from));
      *p++ = 'x';
    }
    *p++ = static_cast<char>('a' + file_of(to));
    *p++ = static_cast<char>('1' + rank_of(to));
    if ((m.type & MOVE_PROMOTE) && m.promote >= KNIGHT && m.promote <= QUEEN) {
      *p++ = '=';
      *p++ = name[static_cast<int>(m.promote)];
    }
    *p = '\0';
  }

  // The check mark needs the move made; a move this position does not have is never made.
  if (!generated) return;
  position next = *this;
  next.exec_move(m, 0);
  if (next.attacked(next.plist[next.wtm][KING][1], next.wtm ^ 1)) {
    *p++ = next.in_check_mate() ? '#' : '+';
    *p = '\0';
  }
}

// Reads at most the first ten characters of the text (SAN is at most seven, coordinate text five,
// plus marks); a copy in a zeroed buffer lets the reader look a few characters ahead safely.
move position::parse_move(const char* text, tree_search* ts) {
  if (!text) return move();
  if (!ts) ts = scratch_tree();
  enum { READ_LIMIT = 10 };
  char t[READ_LIMIT + 8] = {};
  for (int i = 0; i < READ_LIMIT && text[i] != '\0'; i++) t[i] = text[i];

  move_list list;
  allmoves(&list, ts);

  int piece = PAWN;
  int to = -1;
  int from = -1;
  int from_file = -1;
  int from_rank = -1;
  bool qualified = false;  // a from-file or from-rank was read
  int promote = QUEEN;
  bool castling = false;

  if (t[0] == 'O' || t[0] == '0' || t[0] == 'o') {
    int wing = castling_text(t);
    if (!wing) return move();
    from = plist[wtm][KING][1];
    to = (wing == 1 ? G1 : C1) + (wtm ? 0 : A8);
    castling = true;
  } else {
    int i = 0;
    if (const int named = san_piece_type(t[0])) {
      piece = named;
      i = 1;
    }
    while (i < READ_LIMIT) {
      char c = t[i];
      if (ends_move(c)) break;
      bool got_square = false;
      if (c == '=') {
        promote = promotion_type(t[i + 1]);
        if (!promote) return move();
        break;
      } else if (c == 'x' || c == '-') {
        // A capture or move sign must be followed by the destination square.
        if (!is_file(t[i + 1]) || !is_rank(t[i + 2])) return move();
        if (to >= 0) from = to;
        to = (t[i + 1] - 'a') + 8 * (t[i + 2] - '1');
        i += 3;
        got_square = true;
      } else if (is_file(c) && is_rank(t[i + 1])) {
        if (to >= 0) from = to;
        to = (c - 'a') + 8 * (t[i + 1] - '1');
        i += 2;
        got_square = true;
      } else if (is_file(c)) {
        from_file = c - 'a';
        qualified = true;
        i++;
      } else {
        from_rank = c - '1';
        qualified = true;
        i++;
      }
      // A promotion letter right after a destination (e7e8q, e7e8N, exd8N); a 'b' that starts
      // another square is a file.
      if (got_square && promotion_type(t[i]) && !is_rank(t[i + 1])) {
        promote = promotion_type(t[i]);
        i++;
      } else if (got_square && is_letter(t[i]) && t[i] != 'x' &&
                 !(is_file(t[i]) && is_rank(t[i + 1]))) {
        // Any other letter after a square (a7a8k, a7a8p) names no piece to promote to.
        return move();
      }
    }
    if (to < 0) return move();
    if (from >= 0 && piece_type(sq[from]) == KING && (file_of(to) - file_of(from) > 1 ||
                                                      file_of(from) - file_of(to) > 1)) {
      castling = true;
    }
  }

  move found[3];
  int n = 0;
  for (int i = 0; i < list.count && n < 3; i++) {
    const move& g = list.mv[i].m;
    if (g.to != to || (g.promote != promote && g.promote != 0)) continue;
    bool castle_ok = ((g.type & MOVE_CASTLE) != 0) == castling;
    bool candidate;
    if (g.from == from) {
      candidate = castle_ok;
    } else if (piece_type(sq[g.from]) != piece) {
      candidate = false;
    } else if (qualified) {
      candidate = file_of(g.from) == from_file || rank_of(g.from) == from_rank;
    } else {
      candidate = from < 0 && castle_ok;
    }
    if (candidate) found[n++] = g;
  }
  if (n == 0 || n >= 3) return move();
  int legal = 0;
  move chosen;
  for (int i = 0; i < n; i++) {
    position next = *this;
    if (next.exec_move(found[i], 0)) {
      legal++;
      chosen = found[i];
    }
  }
  return legal == 1 ? chosen : move();
}
