// Setting up a game from the fields of a FEN record. The text comes from outside (xboard,
// EPD files, the graphical set-up), so every field is checked: a position that the board code
// cannot play from is refused with an error line and the previous game stays as it was.
#include "control/game_rec.h"

#include <cstdio>
#include <cstring>

#include "search/tree.h"

namespace {

enum { MAX_BOARD_TEXT = 256 };

// Where a refusal's reason goes instead of standard output, while a caller asked for it.
const char** quiet_reason = nullptr;

bool reject(const char* why) {
  if (quiet_reason) {
    *quiet_reason = why;
    return false;
  }
  std::printf("Error (illegal position): %s\n", why);
  std::fflush(stdout);
  return false;
}

// Sends the refusals of one set-up to *why for as long as it lives (nothing when why is null).
struct reason_sink {
  explicit reason_sink(const char** why) : previous(quiet_reason) { quiet_reason = why; }
  ~reason_sink() { quiet_reason = previous; }
  const char** previous;
};

int piece_code(char c) {
  const char* white = std::strchr("PNBRQK", c);
  if (c != '\0' && white) return int(white - "PNBRQK") + 1 + 8;
  const char* black = std::strchr("pnbrqk", c);
  if (c != '\0' && black) return int(black - "pnbrqk") + 1;
  return -1;
}

// The end of a field: the end of the text, a blank or a line end.
bool ends_field(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the piece placement into p.sq. The placement ends with the last square of rank 1, at
// the end of the text or a blank, so a whole FEN record may be given as the placement; a ninth
// rank or a ninth square in rank 1 is refused like any other over-long rank.
bool read_board(const char* text, position& p) {
  int rank = 7;
  int file = 0;
  for (int i = 0; i < MAX_BOARD_TEXT; i++) {
    const char c = text[i];
    if (rank == 0 && file == 8) {
      if (ends_field(c)) return true;
      if (c == '/') return reject("the piece placement has more than eight ranks");
      if (piece_code(c) < 0 && (c < '1' || c > '8')) {
        return reject("unknown character in the piece placement");
      }
      return reject("a rank holds more than eight squares");
    }
    if (c == '\0') break;
    if (c == '/') {
      if (file != 8) return reject("a rank does not hold eight squares");
      rank--;
      file = 0;
      continue;
    }
    if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return reject("a rank holds more than eight squares");
    } else {
      const int code = piece_code(c);
      if (code < 0) return reject("unknown character in the piece placement");
      if (file > 7) return reject("a rank holds more than eight squares");
      p.sq[file + 8 * rank] = static_cast<int8_t>(code);
      file++;
    }
  }
  return reject("the piece placement ends before the eighth rank is complete");
}

// The outermost rook of `colour` on its home rank on one side of the king; -1 when none.
int outer_rook(const position& p, int colour, int king_file, int wing) {
  const int home = colour == WHITE ? 0 : 56;
  const int rook = ROOK + 8 * colour;
  if (wing == 0) {
    for (int f = 7; f > king_file; f--) {
      if (p.sq[home + f] == rook) return home + f;
    }
  } else {
    for (int f = 0; f < king_file; f++) {
      if (p.sq[home + f] == rook) return home + f;
    }
  }
  return -1;
}

// Reads the castling field: K, Q, k, q name the outermost rook on that side of the king
// (X-FEN), the file letters A-H and a-h name the rook by its file (Chess960). Each letter
// toggles its right; a right whose king or rook is not on the home rank is dropped.
bool read_castling(const char* text, position& p) {
  p.castle = 0;
  for (int w = 0; w < 2; w++) p.castle_rook[w][BLACK] = p.castle_rook[w][WHITE] = NO_CASTLE_ROOK;
  if (text[0] == '\0') return reject("missing castling field");
  if (std::strcmp(text, "-") == 0) return true;
  if (std::strlen(text) > 4) return reject("castling field too long");

  int king_file[2];
  for (int c = 0; c < 2; c++) {
    const int home = c == WHITE ? 0 : 56;
    const int k = p.plist[c][KING][1];
    king_file[c] = k >= home && k < home + 8 ? file_of(k) : -1;
  }

  for (int i = 0; text[i] != '\0'; i++) {
    const char ch = text[i];
    int colour;
    int wing;
    int rook_square;
    if (ch == 'K' || ch == 'Q' || ch == 'k' || ch == 'q') {
      colour = (ch == 'K' || ch == 'Q') ? WHITE : BLACK;
      wing = (ch == 'K' || ch == 'k') ? 0 : 1;
      if constexpr (learning_form) {
        // The learning form plays standard chess only: the king on e1 or e8 and the rook in
        // its corner.
        const int home = colour == WHITE ? 0 : 56;
        const int corner = home + (wing == 0 ? 7 : 0);
        rook_square = king_file[colour] == 4 && p.sq[corner] == ROOK + 8 * colour ? corner : -1;
      } else {
        rook_square = king_file[colour] < 0 ? -1 : outer_rook(p, colour, king_file[colour], wing);
      }
    } else if ((ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h')) {
      if constexpr (learning_form) continue;  // no Chess960 files in this form
      colour = ch <= 'H' ? WHITE : BLACK;
      const int file = colour == WHITE ? ch - 'A' : ch - 'a';
      const int home = colour == WHITE ? 0 : 56;
      const int kf = king_file[colour];
      wing = kf < file ? 0 : 1;
      rook_square = (kf >= 0 && kf != file && p.sq[home + file] == ROOK + 8 * colour) ? home + file : -1;
    } else {
      return reject("unknown character in the castling field");
    }
    const int right = colour == WHITE ? (wing == 0 ? WHITE_OO : WHITE_OOO)
                                      : (wing == 0 ? BLACK_OO : BLACK_OOO);
    if (rook_square < 0) continue;
    p.castle ^= right;
    p.castle_rook[wing][colour] = rook_square;
  }

  for (int c = 0; c < 2; c++) {
    for (int w = 0; w < 2; w++) {
      const int right = c == WHITE ? (w == 0 ? WHITE_OO : WHITE_OOO) : (w == 0 ? BLACK_OO : BLACK_OOO);
      if (!(p.castle & right)) p.castle_rook[w][c] = NO_CASTLE_ROOK;
    }
  }
  return true;
}

// Reads the en-passant field. A square that no double step can have made, or on which no pawn
// of the side to move can take, is dropped, as a move would not have set it either.
bool read_en_passant(const char* text, position& p) {
  p.ep = 0;
  if (text[0] == '\0') return reject("missing en-passant field");
  if (std::strcmp(text, "-") == 0) return true;
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' || text[2] != '\0') {
    return reject("the en-passant field is not a square");
  }
  const int s = (text[0] - 'a') + 8 * (text[1] - '1');
  const int me = p.wtm;
  const int their_pawn = PAWN + 8 * (me ^ 1);
  const int my_pawn = PAWN + 8 * me;
  if (rank_of(s) != (me == WHITE ? 5 : 2)) return true;
  const int pawn_square = me == WHITE ? s - 8 : s + 8;
  const int start_square = me == WHITE ? s + 8 : s - 8;
  if (p.sq[pawn_square] != their_pawn || p.sq[s] != EMPTY || p.sq[start_square] != EMPTY) return true;
  const int f = file_of(pawn_square);
  if ((f > 0 && p.sq[pawn_square - 1] == my_pawn) || (f < 7 && p.sq[pawn_square + 1] == my_pawn)) {
    p.ep = s;
  }
  return true;
}

// A counter field (the half-move clock or the move number) begins with a digit or a sign; any
// other text after the four position fields is the operations of an EPD record, not a counter.
bool is_counter(const char* text) {
  return text && ((text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '+');
}

// Reads a counter field into *value: a whole number written in digits, kept at most at limit.
bool read_counter(const char* text, int limit, int* value, const char* not_a_number) {
  int n = 0;
  for (int i = 0; !ends_field(text[i]); i++) {
    if (text[i] < '0' || text[i] > '9') return reject(not_a_number);
    if (n < limit) n = 10 * n + (text[i] - '0');
  }
  *value = n < limit ? n : limit;
  return true;
}

}  // namespace

int position_fits_side_to_move(const position& p, const char** why) {
  const reason_sink sink(why ? why : quiet_reason);
  if (p.attacked(p.plist[p.wtm ^ 1][KING][1], p.wtm)) {
    return reject("the side not to move is in check");
  }
  return 1;
}

int game_rec::setboard(const char* board, char side, const char* castling, const char* en_passant,
                       const char* half_move_clock, const char* move_number, const char** why) {
  const reason_sink sink(why);
  if (!board || !castling || !en_passant) return reject("missing field");

  // The counters of a six-field record. Without them (the four-field form) the clock starts at 0
  // and the game at move 1. A clock above 100 means no more than 100 does (the fifty-move draw
  // is due), and the move number is kept where the game record leaves room for a long game; a
  // move number 0, which some writers use, counts as 1.
  int fifty = 0;
  int full_move = 1;
  if (is_counter(half_move_clock)) {
    if (!read_counter(half_move_clock, MAX_HALF_MOVE_CLOCK, &fifty,
                      "the half-move clock is not a whole number")) {
      return 0;
    }
    if (is_counter(move_number) && !read_counter(move_number, MAX_MOVE_NUMBER, &full_move,
                                                 "the move number is not a whole number")) {
      return 0;
    }
    if (full_move < 1) full_move = 1;
  }

  position p{};
  if (side == 'w') {
    p.wtm = WHITE;
  } else if (side == 'b') {
    p.wtm = BLACK;
  } else {
    return reject("the side to move is neither w nor b");
  }
  if (!read_board(board, p)) return 0;

  // Counts by colour and type, checked before the piece lists are built so that no list can
  // overflow.
  int count[2][7] = {};
  int own_half_pawns = 0;
  for (int s = 0; s < 64; s++) {
    const int code = p.sq[s];
    if (code == EMPTY) continue;
    const int c = piece_colour(code);
    const int t = piece_type(code);
    count[c][t]++;
    if (t == PAWN) {
      if (rank_of(s) == 0 || rank_of(s) == 7) return reject("a pawn on the first or last rank");
      if (c == WHITE ? rank_of(s) <= 3 : rank_of(s) >= 4) own_half_pawns++;
    }
  }
  for (int c = 0; c < 2; c++) {
    if (count[c][KING] != 1) return reject("each side needs exactly one king");
    if (count[c][PAWN] > 8) return reject("more than eight pawns of one colour");
    for (int t = KNIGHT; t <= QUEEN; t++) {
      if (count[c][t] > PLIST_SQUARES) return reject("too many pieces of one kind");
    }
  }

  p.gen_code();
  if (!position_fits_side_to_move(p)) return 0;
  if (!read_castling(castling, p)) return 0;
  if (!read_en_passant(en_passant, p)) return 0;
  p.gen_code();

  p.fifty = fifty;
  p.last = move();
  p.hmove = p.rmove = p.cmove = move();
  p.eval = 0;
  p.castled[BLACK] = p.castled[WHITE] = 0;
  p.king_attack[BLACK] = p.king_attack[WHITE] = 0;
  p.gstage = 16 - own_half_pawns;
  if (p.gstage > 12) p.gstage = 12;
  p.check = p.attacked(p.plist[p.wtm][KING][1], p.wtm ^ 1);

  // Accepted: from here on the game changes.
  for (int s = 0; s < 64; s++) castle_mask[s] = 15;
  castle_mask[p.plist[WHITE][KING][1]] = 12;
  castle_mask[p.plist[BLACK][KING][1]] = 3;
  static const int keeps[2][2] = {{11, 7}, {14, 13}};  // [colour][wing] rights a rook move keeps
  for (int c = 0; c < 2; c++) {
    for (int w = 0; w < 2; w++) {
      const int r = p.castle_rook[w][c];
      if (r != NO_CASTLE_ROOK) castle_mask[r] &= keeps[c][w];
    }
  }

  learn_count = 0;
  learn_won = 0;
  td.forget_from(0);
  clear_result();
  mttc = omttc;
  timeleft[BLACK] = timeleft[WHITE] = 100.0f * base;
  half_move = 2 * (full_move - 1) + (p.wtm == WHITE ? 1 : 2);
  reset_half_move = half_move;
  p_side = p.wtm;
  pos = p;
  hash_history[half_move - 1] = pos.hcode;
  // The key before the set-up's belongs to no move of this game (the search's reply hints read
  // it): it is cleared, whatever an earlier game left there.
  if (half_move >= 2) hash_history[half_move - 2] = 0;
  reset_pos = pos;
  ts.shown_move = move();
  forget_predictions();
  return 1;
}
