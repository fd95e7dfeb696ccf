#include "gui/board_logic.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "book/book.h"
#include "control/control.h"
#include "control/file_names.h"
#include "control/game_rec.h"
#include "control/numbers.h"
#include "control/settings.h"
#include "control/xboard.h"

const int bsizes[9][5] = {
    {108, 118, 9, 953, 10}, {95, 105, 8, 848, 9}, {80, 88, 7, 711, 8},
    {72, 80, 6, 644, 7},    {64, 69, 5, 557, 6},  {54, 60, 4, 484, 5},
    {45, 51, 3, 411, 4},    {37, 43, 2, 346, 3},  {29, 33, 1, 265, 2},
};

int SZ = START_SIZE;
int ISIZE = 64, BOXSIZE = 69, BORDER = 5, BOARDSIZE = 557, BMOFFSET = 6;

int set_board_size(int sz) {
  if (sz < 0 || sz >= BOARD_SIZES) return 0;
  const int changed = sz != SZ;
  SZ = sz;
  ISIZE = bsizes[sz][0];
  BOXSIZE = bsizes[sz][1];
  BORDER = bsizes[sz][2];
  BOARDSIZE = bsizes[sz][3];
  BMOFFSET = bsizes[sz][4];
  return changed;
}

int squarex(int square, int flipped) {
  const int f = file_of(square);
  return BMOFFSET + BOXSIZE * (flipped ? 7 - f : f);
}

int squarey(int square, int flipped) {
  const int r = rank_of(square);
  return BMOFFSET + BOXSIZE * (flipped ? r : 7 - r);
}

int square_at(int x, int y, int flipped) {
  for (int s = 0; s < 64; s++) {
    const int sx = squarex(s, flipped);
    const int sy = squarey(s, flipped);
    if (x >= sx && x < sx + BOXSIZE && y >= sy && y < sy + BOXSIZE) return s;
  }
  return -1;
}

int grab_square(const position& p, int x, int y, int flipped) {
  const int s = square_at(x, y, flipped);
  return s >= 0 && p.sq[s] != EMPTY ? s : -1;
}

std::string drop_move_text(int from, int to) {
  std::string text;
  text += char('a' + file_of(from));
  text += char('1' + rank_of(from));
  text += char('a' + file_of(to));
  text += char('1' + rank_of(to));
  return text;
}

std::string window_title(title_kind kind, int wtm, const char* lastmove, const char* result_text) {
  // "Corvane -White-to-Move-": the Undo title, and the head of the others.
  const std::string side_title =
      std::string("Corvane -") + (wtm ? "White-to-Move" : "Black-to-Move") + "-";
  // A game with no move on the board yet (a new game, a set-up position) names no last move.
  const std::string last = lastmove && lastmove[0] ? lastmove : "";
  const std::string head = side_title + (last.empty() ? "" : " Last Move: " + last);
  switch (kind) {
    case TITLE_START: return "Corvane";
    case TITLE_THINKING: return head + ", Computer Thinking...";
    case TITLE_NORMAL: return head;
    case TITLE_CHECK: return head + ", Check!";
    case TITLE_PONDERING: return head + " (Pondering Next Move)";
    case TITLE_GAME_OVER:
      return "Corvane --" + (last.empty() ? "" : " Last Move " + last + ",") + " Game Over: " +
             (result_text ? result_text : "");
    case TITLE_UNDO: return side_title;
  }
  return "Corvane";
}

std::string title_after_move(const game_rec& g, int autoplay) {
  if (g.game_over) return window_title(TITLE_GAME_OVER, g.pos.wtm, g.lastmove, g.result_text);
  const position& p = g.pos;
  if (!autoplay && p.attacked(p.plist[p.wtm][KING][1], p.wtm ^ 1))
    return window_title(TITLE_CHECK, p.wtm, g.lastmove, g.result_text);
  return window_title(TITLE_NORMAL, p.wtm, g.lastmove, g.result_text);
}

std::string game_title(const game_rec& g, title_kind kind) {
  return window_title(g.game_over ? TITLE_GAME_OVER : kind, g.pos.wtm, g.lastmove, g.result_text);
}

namespace {

// Reads the decimal numbers that stand at the start of text, separated by white space, into
// out[0], out[1]... (at most n of them); the first word that is no number ends them, and the
// ones not read keep their values. A number beyond a float's range reads as infinite.
void read_numbers(const char* text, float* const* out, int n) {
  for (int i = 0; i < n; i++) {
    while (std::isspace(static_cast<unsigned char>(*text))) text++;
    double v = 0.0;
    const size_t length = read_decimal(text, &v);
    if (length == 0) return;
    *out[i] = std::fabs(v) < 1e30 ? static_cast<float>(v) : v < 0 ? -INFINITY : INFINITY;
    text += length;
  }
}

// True when text may have been cut by the input box it was typed in.
bool fills_input_box(const char* text) {
  return text && std::strlen(text) >= INPUT_BOX_LIMIT;
}

}  // namespace

std::string apply_time_control(const char* text, game_rec& g) {
  // Cut, "40 5" and blanks before an increment of 10 would give one of 1.
  if (fills_input_box(text)) return "The time control was not changed: the text is too long";
  float moves = -1, base = -1, increment = -1;
  float* const numbers[] = {&moves, &base, &increment};
  read_numbers(text ? text : "", numbers, 3);
  // Numbers beyond what the clocks can hold are refused like missing ones; the base keeps to the
  // limit of `level`.
  if (std::isfinite(moves) && moves > -1 && moves < 1e6f) g.mttc = int(moves);
  if (std::isfinite(base) && base > 0 && base <= MAX_BASE_MINUTES) g.base = base * 60;
  if (std::isfinite(increment) && increment > -1 && increment < 1e6f) g.inc = float(int(increment));
  char message[200];
  std::snprintf(message, sizeof message,
                "New time control is %i moves in %3.1f minutes with an extra %i seconds per move",
                g.mttc, double(g.base / 60), int(g.inc));
  g.omttc = g.mttc;
  g.timeleft[0] = g.timeleft[1] = g.base * 100;
  return message;
}

setup_fields split_setup(const char* text) {
  setup_fields f;
  std::istringstream in(text ? text : "");
  std::string side;
  in >> f.board >> side >> f.castling >> f.en_passant >> f.half_move_clock >> f.move_number;
  if (!side.empty()) f.side = side[0];
  if (f.castling.empty()) f.castling = "-";
  if (f.en_passant.empty()) f.en_passant = "-";
  return f;
}

void start_new_game(game_rec& g) {
  g.p_side = 1;
  if (!g.ts.analysis_mode) {
    g.force = 0;
    g.book = 1;
    g.book_learn_on = BOOK_LEARNING;
  }
  g.learn_armed = SCORE_LEARNING;
  g.ts.book_misses = 0;
  g.ts.ponder_done = 0;
  g.ts.ponder_move = move();
  g.half_move = 1;
  g.mttc = g.omttc;
  g.learn_count = g.learn_won = 0;
  g.game_over = 0;
  g.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  g.lastmove[0] = 0;
  g.pos.allmoves(&g.movelist, &g.ts);
  g.timeleft[0] = g.timeleft[1] = g.base * 100;
}

int set_up_game(game_rec& g, const char* text, const char** why) {
  // Cut, a move number 100 behind enough blanks would be 10 or 1.
  if (fills_input_box(text)) {
    if (why) *why = "the text is too long";
    return 0;
  }
  const setup_fields f = split_setup(text);
  if (!g.setboard(f.board.c_str(), f.side, f.castling.c_str(), f.en_passant.c_str(),
                  f.half_move_clock.c_str(), f.move_number.c_str(), why))
    return 0;
  g.lastmove[0] = 0;
  g.pos.allmoves(&g.movelist, &g.ts);
  end_game_without_moves(g);
  return 1;
}

int end_game_without_moves(game_rec& g) {
  if (!g.game_over) announce_no_move(g.pos);
  return g.game_over;
}

void name_last_move(game_rec& g) {
  g.lastmove[0] = 0;
  const int k = g.half_move - 1;  // the half-move that led to the current position
  if (k < g.reset_half_move || k < 1 || k > MAX_GAME) return;
  position before = g.last_pos;
  char san[16] = {};
  before.print_move(g.move_history[k - 1], san, &g.ts);
  std::snprintf(g.lastmove, sizeof g.lastmove, "%s", san);
}

void toggle_book(game_rec& g) {
  g.book = !g.book;
  // Turned on by hand, the book gets its three misses again before it switches itself off.
  if (g.book) g.ts.book_misses = 0;
}

int undo_count(const game_rec& g) {
  const int played = g.half_move - g.reset_half_move;
  return played < 0 ? 0 : played < 2 ? played : 2;
}

int undo_moves(game_rec& g) {
  // takeback, shared with the console and the interfaces, chooses the human's side by the
  // half-moves it takes back (one of Black's gives the human White). The window's Undo takes the
  // engine's reply back with the human's move, and the human plays on with its own side.
  const int human = g.p_side;
  const int n = takeback(undo_count(g));
  g.p_side = human;
  name_last_move(g);
  end_game_without_moves(g);
  return n;
}

move choose_hint(game_rec& g) {
  if ((g.ts.pondering || g.ts.ponder_done) && legal_move(g.pos, g.ts.ponder_move))
    return g.ts.ponder_move;
  if (g.book) {
    const move m = opening_book(g.pos.hcode, g.pos, &g);
    if (legal_move(g.pos, m)) return m;
  }
  if (legal_move(g.pos, g.ts.pc[0][1])) return g.ts.pc[0][1];
  return move();
}

// "~" alone or "~/...": a name in the home folder, which the chooser expands.
bool names_home(const std::string& text) {
  return !text.empty() && text[0] == '~' && (text.size() == 1 || is_path_separator(text[1]));
}

std::string in_home_folder(const std::string& text, const std::string& home) {
  return names_home(text) ? home + text.substr(1) : text;
}

chooser_name anchor_chooser_name(const std::string& directory, const std::string& text,
                                 int position, int mark) {
  chooser_name n;
  n.text = text;
  n.position = position;
  n.mark = mark;
  if (text.empty() || names_home(text)) return n;
  std::string prefix = directory;
  if (prefix.empty() || !is_path_separator(prefix.back())) prefix += '/';
  if (!is_absolute_path(text)) {
    n.text = prefix + text;
    n.position += int(prefix.size());
    n.mark += int(prefix.size());
  }
  n.as_typed = n.text.find_first_of("~$") != std::string::npos;
  const size_t last = last_path_separator(n.text);
  n.in_directory = n.text.compare(0, prefix.size(), prefix) == 0 && last == prefix.size() - 1;
  return n;
}

namespace {

// The bytes of the character that starts at s[i]: a whole UTF-8 sequence, or one byte that
// starts none (the toolkit draws such a byte as a character of its own).
size_t character_bytes(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                   : c >= 0xe0 && c <= 0xef ? 3
                   : c >= 0xf0 && c <= 0xf4 ? 4
                                            : 1;
  if (n == 1 || i + n > s.size()) return 1;
  for (size_t k = 1; k < n; k++)
    if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 1;
  return n;
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += character_bytes(s, i)) n++;
  return n;
}

// The byte offset of character k of s (s.size() when s has no more).
size_t character_offset(const std::string& s, size_t k) {
  size_t i = 0;
  for (; i < s.size() && k > 0; k--) i += character_bytes(s, i);
  return i;
}

// The columns that the character at s[i] takes in a message box when it stands at column: a tab
// reaches the next multiple of eight, a control character is drawn as two ("^A"), any other
// character takes one.
size_t character_columns(const std::string& s, size_t i, size_t column) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == '\t') return 8 - column % 8;
  if (c < 0x20 || c == 0x7f) return 2;
  return 1;
}

// The columns of text drawn from column on.
size_t columns(const std::string& text, size_t column) {
  size_t end = column;
  for (size_t i = 0; i < text.size(); i += character_bytes(text, i))
    end += character_columns(text, i, end);
  return end - column;
}

// The bytes of the longest start of text (one character at least) that fits in room columns.
size_t fitting_bytes(const std::string& text, size_t room) {
  size_t column = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t w = character_columns(text, i, column);
    if (i > 0 && column + w > room) break;
    column += w;
    i += character_bytes(text, i);
  }
  return i;
}

// A word longer than the limit: its start and its end around "...".
std::string shortened_word(const std::string& word) {
  const size_t n = characters(word);
  if (n <= MESSAGE_WORD_LIMIT) return word;
  const size_t keep = (MESSAGE_WORD_LIMIT - 3) / 2;
  return word.substr(0, character_offset(word, keep)) + "..." +
         word.substr(character_offset(word, n - keep));
}

// One line of the text (no line break in it) broken into lines of at most MESSAGE_COLUMNS
// columns.
void wrap_line(const std::string& line, std::vector<std::string>* out) {
  std::string current;
  size_t column = 0;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = shortened_word(line.substr(start, end - start));
    if (column > 0 && column + 1 + columns(word, column + 1) > MESSAGE_COLUMNS) {
      out->push_back(current);
      current.clear();
      column = 0;
    } else if (column > 0) {
      current += ' ';
      column++;
    }
    // A word longer than a line fills lines of its own.
    while (column + columns(word, column) > MESSAGE_COLUMNS) {
      const size_t cut = fitting_bytes(word, MESSAGE_COLUMNS);
      out->push_back(current + word.substr(0, cut));
      word.erase(0, cut);
      current.clear();
      column = 0;
    }
    column += columns(word, column);
    current += word;
    start = end + 1;
  }
  out->push_back(current);
}

}  // namespace

std::string readable_message(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const size_t length = end == std::string::npos ? std::string::npos : end - start;
    wrap_line(text.substr(start, length), &lines);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Too many lines (a name with many blanks or line breaks): the first and the last ones, which
  // hold the start of the message and the reason at its end, around a line "...".
  if (lines.size() > MESSAGE_LINES) {
    const size_t head = MESSAGE_LINES / 2;
    const size_t tail = MESSAGE_LINES - head - 1;
    lines.erase(lines.begin() + head + 1, lines.end() - tail);
    lines[head] = "...";
  }
  std::string out;
  for (size_t k = 0; k < lines.size(); k++) {
    if (k > 0) out += '\n';
    for (char c : lines[k]) {
      out += c;
      if (c == '@') out += '@';
    }
  }
  return out;
}

std::string export_text(const game_rec& g) {
  const bool human_white = g.p_side == WHITE;
  const std::string result = g.game_over ? std::string(g.result_text) : " adjourned";
  return game_text(g, "Chess Match", "??.??.????", human_white ? "Human" : "Corvane",
                   human_white ? "Corvane" : "Human", result) +
         "\n";
}
