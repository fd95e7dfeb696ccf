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

// Characters that end the squares and letters of a move text: the check and mate marks and the
// annotation marks.
bool ends_move(char c) { return c == '\0' || c == '+' || c == '#' || c == '!' || c == '?'; }

// True when the text from i on is the end of a move text: at most one check or mate mark, then
// any annotation marks ("+", "#", "!?", "+!").
bool marks_end(const char* t, int i) {
  if (t[i] == '+' || t[i] == '#') i++;
  while (t[i] == '!' || t[i] == '?') i++;
  return t[i] == '\0';
}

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
  return marks_end(t, i) ? wing : 0;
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

// A move text is read whole: at most ten characters (SAN is at most seven, coordinate text five,
// plus marks), and every one of them must have its place. Coordinate text is two squares of the
// board, maybe with "x" or "-" between them, and a promotion letter; SAN is a piece letter, one
// file or rank or a whole from-square, the destination and a promotion. Check and annotation marks
// may end either. A text with anything else (a rank 9, a third square, a letter after the
// promotion) names no move, even when part of it would read as one. A copy in a zeroed buffer
// lets the reader look a few characters ahead safely.
move position::parse_move(const char* text, tree_search* ts) {
  if (!text) return move();
  if (!ts) ts = scratch_tree();
  enum { READ_LIMIT = 10 };
  char t[READ_LIMIT + 8] = {};
  int length = 0;
  for (; length < READ_LIMIT && text[length] != '\0'; length++) t[length] = text[length];
  if (text[length] != '\0') return move();

  move_list list;
  allmoves(&list, ts);

  int piece = PAWN;
  bool piece_named = false;  // the text began with a piece letter
  int to = -1;
  int from = -1;
  int from_file = -1;
  int from_rank = -1;
  bool qualified = false;  // a from-file or from-rank was read
  int promote = QUEEN;
  bool promotion_named = false;  // a promotion letter was read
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
      piece_named = true;
      i = 1;
    }
    int squares = 0;
    bool signed_square = false;  // the last square read followed a capture or move sign
    while (i < READ_LIMIT && !ends_move(t[i])) {
      // Only marks may follow a promotion letter.
      if (promotion_named) return move();
      const char c = t[i];
      int square;
      bool after_sign = false;
      if (c == '=') {
        if (squares == 0 || !promotion_type(t[i + 1])) return move();
        promote = promotion_type(t[i + 1]);
        promotion_named = true;
        i += 2;
        continue;
      } else if (c == 'x' || c == '-') {
        // A capture or move sign follows what names the moving piece and stands before the
        // destination square.
        if (i == 0 || !is_file(t[i + 1]) || !is_rank(t[i + 2])) return move();
        square = (t[i + 1] - 'a') + 8 * (t[i + 2] - '1');
        after_sign = true;
        i += 3;
      } else if (is_file(c) && is_rank(t[i + 1])) {
        square = (c - 'a') + 8 * (t[i + 1] - '1');
        i += 2;
      } else if (squares == 0 && !qualified && (is_file(c) || is_rank(c))) {
        // One file or one rank before the destination tells which piece moves.
        if (is_file(c)) from_file = c - 'a';
        else from_rank = c - '1';
        qualified = true;
        i++;
        continue;
      } else {
        return move();
      }
      // The first of two squares is the from-square, which neither a file or rank nor a sign may
      // come before.
      if (squares == 2 || (squares == 1 && (qualified || signed_square))) return move();
      if (squares == 1) from = to;
      to = square;
      signed_square = after_sign;
      squares++;
      // A promotion letter right after a square (e7e8q, e7e8N, exd8N); a 'b' that starts another
      // square is a file.
      if (promotion_type(t[i]) && !is_rank(t[i + 1])) {
        promote = promotion_type(t[i]);
        promotion_named = true;
        i++;
      }
    }
    if (to < 0 || !marks_end(t, i)) return move();
    if (from >= 0 && piece_type(sq[from]) == KING && (file_of(to) - file_of(from) > 1 ||
                                                      file_of(from) - file_of(to) > 1)) {
      castling = true;
    }
  }

  move found[3];
  int n = 0;
  for (int i = 0; i < list.count && n < 3; i++) {
    const move& g = list.mv[i].m;
    // A named promotion piece names a promotion; without one a queen is meant where the move
    // promotes.
    if (g.to != to || (g.promote != promote && (g.promote != 0 || promotion_named))) continue;
    bool castle_ok = ((g.type & MOVE_CASTLE) != 0) == castling;
    bool candidate;
    if (g.from == from) {
      // A piece letter before a from-square must name the piece standing there.
      candidate = castle_ok && (!piece_named || piece_type(sq[g.from]) == piece);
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
