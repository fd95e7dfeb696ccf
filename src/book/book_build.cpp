#include "book/book_build.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "board/move_letters.h"
#include "book/book_dialogue.h"
#include "control/control.h"
#include "control/file_opening.h"
#include "control/scratch_files.h"
#include "control/whole_file_writer.h"

namespace fs = std::filesystem;

namespace {

// Wins and losses a fresh record starts with, so that an unplayed book weighs its moves by raw
// score alone. The merge adds only what was counted on top of it, so that a key held by several
// chunks carries the start once.
constexpr int64_t FRESH_RESULTS = learning_form ? 0 : 10;

book_count_t capped(int64_t v) {
  return static_cast<book_count_t>(std::clamp<int64_t>(v, 0, BOOK_COUNT_MAX));
}

// Adds what b counted into a (same key).
void add_counts(book_rec* a, const book_rec& b) {
  a->score = capped(int64_t(a->score) + b.score);
  a->wins = capped(int64_t(a->wins) + b.wins - FRESH_RESULTS);
  a->losses = capped(int64_t(a->losses) + b.losses - FRESH_RESULTS);
}

// The words of PGN text: move text with comments ("{...}" across words and lines, ";" to the
// line end), variations in parentheses and "%" escape lines skipped; tags and "#" lines handed on
// whole. Reads through a block buffer; any word or line length is accepted (a word is kept up to
// WORD_KEEP characters, which is more than any move has).
class pgn_words {
 public:
  enum kind { END, WORD, TAG, HASH_LINE };
  static constexpr size_t WORD_KEEP = 200;

  explicit pgn_words(std::FILE* in) : in_(in), block_(1 << 16) {}

  // The next item; for a TAG, word() is its first word ("[White") and rest() the rest of its line.
  kind next() {
    for (;;) {
      int c = get();
      if (c < 0) return END;
      if (c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '\f' || c == '\v') continue;
      if (c == '{') { skip_past('}'); continue; }
      if (c == ';') { skip_past('\n'); continue; }
      if (c == '%' && at_line_start_) { skip_past('\n'); continue; }
      if (c == '(') { depth_++; continue; }
      if (c == ')') { if (depth_ > 0) depth_--; continue; }
      const bool line_start = at_line_start_;
      read_word(c);
      // A tag at the start of a line ends any variation left open by a missing ")".
      if (word_[0] == '[' && line_start) depth_ = 0;
      if (depth_ > 0) continue;
      if (word_[0] == '[') { read_rest(); return TAG; }
      if (word_[0] == '#') { skip_past('\n'); return HASH_LINE; }
      return WORD;
    }
  }
  const std::string& word() const { return word_; }
  const std::string& rest() const { return rest_; }
  int64_t consumed() const { return consumed_; }
  bool failed() const { return std::ferror(in_) != 0; }

 private:
  int get() {
    if (pos_ == len_) {
      len_ = std::fread(block_.data(), 1, block_.size(), in_);
      pos_ = 0;
      if (len_ == 0) return -1;
    }
    const int c = static_cast<unsigned char>(block_[pos_++]);
    consumed_++;
    at_line_start_ = last_ == '\n' || last_ < 0;
    last_ = c;
    return c;
  }
  void unget() {
    pos_--;
    consumed_--;
  }
  void skip_past(int end) {
    for (int c = get(); c >= 0 && c != end; c = get()) {}
  }
  static bool ends_word(int c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v' ||
           c == '{' || c == ';' || c == '(' || c == ')';
  }
  void read_word(int c) {
    word_.clear();
    for (; c >= 0 && !ends_word(c); c = get())
      if (word_.size() < WORD_KEEP) word_ += static_cast<char>(c);
    if (c >= 0) unget();  // the delimiter starts what follows (a tag's rest begins with it)
  }
  void read_rest() {
    rest_.clear();
    for (int c = get(); c >= 0 && c != '\n'; c = get())
      if (rest_.size() < WORD_KEEP && c != '\r') rest_ += static_cast<char>(c);
  }

  std::FILE* in_;
  std::vector<char> block_;
  size_t pos_ = 0, len_ = 0;
  int64_t consumed_ = 0;
  int last_ = -1;
  bool at_line_start_ = true;
  int depth_ = 0;  // open variations
  std::string word_, rest_;
};

// A folder of its own for the chunk files of one build, removed with them on every way out: at
// the end of the build, and when a signal ends the process during it.
class chunk_folder {
 public:
  // Makes the folder in the temporary folder; false when that fails, with *why saying where and
  // why ("in /tmp: Permission denied").
  bool create(std::string* why) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
      *why = "no temporary folder: " + ec.message();
      return false;
    }
    begin_signal_cleanup();
    job_ = true;
    std::random_device rd;
    for (int attempt = 0; attempt < 100; attempt++) {
      fs::path p = base / ("corvane-book-" + std::to_string(rd()));
      signal_hold hold;
      if (fs::create_directory(p, ec) && !ec) {
        path_ = p;
        cleanup_folder_on_signal(path_.string(), CHUNK_PREFIX);
        return true;
      }
      if (ec && ec != std::errc::file_exists) break;
    }
    *why = "in " + base.string() + ": " + (ec ? ec.message() : "every name taken");
    return false;
  }
  // The name of chunk file number, which is removed with the folder.
  std::string keep(int number) {
    cleanup_numbered_on_signal(number);
    files_.push_back(chunk_name(number));
    return files_.back();
  }
  void forget(const std::string& name) {
    std::remove(name.c_str());
    files_.erase(std::remove(files_.begin(), files_.end(), name), files_.end());
  }
  ~chunk_folder() {
    std::error_code ec;
    for (const std::string& name : files_) {
      fs::remove(name, ec);  // a chunk whose creation failed is not there: nothing to say
      if (ec) std::printf("Error deleting %s\n", name.c_str());
    }
    if (!path_.empty()) fs::remove(path_, ec);
    if (job_) end_signal_cleanup();
  }

 private:
  static constexpr const char* CHUNK_PREFIX = "temp_bk.";
  std::string chunk_name(int number) const {
    return (path_ / (CHUNK_PREFIX + std::to_string(number))).string();
  }
  fs::path path_;
  std::vector<std::string> files_;
  bool job_ = false;
};

// Writes the n records into the new file name; false when that fails, with the system's error in
// *error.
bool write_records(const std::string& name, const book_rec* records, size_t n, int* error) {
  errno = 0;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) {
    *error = errno;
    return false;
  }
  std::vector<unsigned char> bytes(n * BOOK_REC_SIZE);
  for (size_t i = 0; i < n; i++) encode_book_rec(records[i], &bytes[i * BOOK_REC_SIZE]);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  *error = errno;
  const bool closed = std::fclose(f) == 0;
  if (written && !closed) *error = errno;
  return closed && written;
}

// The system's text for error, or that of an input/output error where none was given.
const char* reason_of(int error) { return std::strerror(error != 0 ? error : EIO); }

// The learning form's book score of a record counted s times with a minimum count of m: the
// square of min(s, 5000 m) / m in single precision, truncated, so that a record seen m times
// scores 1, one seen 2m times 4, and none more than 25,000,000. A minimum of 0 or less divides
// as 1.
book_count_t squared_score(int64_t s, int min_count) {
  const float m = static_cast<float>(std::max(min_count, 1));
  const float q = std::min(static_cast<float>(s), 5000.0f * m) / m;
  return static_cast<book_count_t>(q * q);
}

// The next record of one chunk in a merge.
struct merge_head {
  std::FILE* f = nullptr;
  book_rec rec;
  bool live = false;
  bool failed = false;
  void advance() {
    live = read_book_rec(f, &rec);
    if (!live && std::ferror(f)) failed = true;
  }
};

// Merges the sorted chunk files into out, equal keys summed; only records with a score of at
// least min_count are written when filter is set. False when a read or a write failed, with the
// system's error in *error; *written (when given) counts the records written.
bool merge_chunks(const std::vector<std::string>& chunks, std::FILE* out, bool filter,
                  int min_count, int* error, int64_t* written = nullptr) {
  std::vector<merge_head> heads(chunks.size());
  bool ok = true;
  errno = 0;
  for (size_t i = 0; i < chunks.size() && ok; i++) {
    heads[i].f = std::fopen(chunks[i].c_str(), "rb");
    if (!heads[i].f) ok = false;
    else heads[i].advance();
  }
  while (ok) {
    int pick = -1;
    for (size_t i = 0; i < heads.size(); i++) {
      if (heads[i].failed) ok = false;
      if (heads[i].live && (pick < 0 || heads[i].rec.key < heads[pick].rec.key)) pick = int(i);
    }
    if (!ok || pick < 0) break;
    book_rec merged = heads[pick].rec;
    heads[pick].advance();
    for (size_t i = pick + 1; i < heads.size(); i++) {
      if (heads[i].live && heads[i].rec.key == merged.key) {
        add_counts(&merged, heads[i].rec);
        heads[i].advance();
      }
    }
    if (!filter || int64_t(merged.score) >= min_count) {
      if constexpr (learning_form)
        if (filter) merged.score = squared_score(merged.score, min_count);
      if (!write_book_rec(out, merged)) ok = false;
      if (written) ++*written;
    }
  }
  *error = ok ? 0 : errno;
  for (merge_head& h : heads)
    if (h.f) std::fclose(h.f);
  return ok;
}

// The buffer of records being counted, with an index from key to slot so that a counted move
// finds its record at once; the records and their order are those of a linear search.
class record_buffer {
 public:
  explicit record_buffer(int capacity) : records_(capacity) {
    size_t size = 1;
    while (size < size_t(capacity) * 2) size <<= 1;
    index_.assign(size, 0);
    mask_ = size - 1;
  }
  // The slot of key, a fresh one when the key is new.
  int slot(uint64_t key) {
    size_t i = static_cast<size_t>(key ^ (key >> 29)) & mask_;
    for (; index_[i] != 0; i = (i + 1) & mask_) {
      const int s = index_[i] - 1;
      if (records_[s].key == key) return s;
    }
    const int s = used_++;
    index_[i] = s + 1;
    records_[s] = book_rec();
    records_[s].key = key;
    records_[s].wins = records_[s].losses = static_cast<book_count_t>(FRESH_RESULTS);
    return s;
  }
  book_rec& operator[](int s) { return records_[s]; }
  int used() const { return used_; }
  bool full() const { return used_ == int(records_.size()); }
  // Sorts the filled slots by key.
  void sort() {
    std::sort(records_.begin(), records_.begin() + used_,
              [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
  }
  const book_rec* data() const { return records_.data(); }
  void clear() {
    used_ = 0;
    std::fill(index_.begin(), index_.end(), 0);
  }

 private:
  std::vector<book_rec> records_;
  std::vector<int> index_;  // slot + 1, 0 = empty
  size_t mask_ = 0;
  int used_ = 0;
};

// What the games being read say about the engine and the result.
struct game_state {
  position pos;
  int half_move = 0;
  bool engine_white = false, engine_black = false, white_won = false, black_won = false;
};

// A move number in front of a move ("12.Nf3", "1...e5", "12...") is cut off. Returns false when
// nothing of a move is left.
bool strip_move_number(std::string* w) {
  size_t digits = 0;
  while (digits < w->size() && (*w)[digits] >= '0' && (*w)[digits] <= '9') digits++;
  if (digits == 0 || digits > 4 || digits == w->size() || (*w)[digits] != '.') return true;
  size_t end = digits;
  while (end < w->size() && (*w)[end] == '.') end++;
  w->erase(0, end);
  return !w->empty();
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// A tag line: the engine's name marks its side, "1-0" and "0-1" the winner; any other tag resets
// the board, and "[Event" opens a game with clean flags. The learning form counts no results:
// every tag resets the board.
void read_tag(const std::string& word, const std::string& rest, const position& start,
              game_state* g) {
  if constexpr (learning_form) {
    g->pos = start;
    g->half_move = 0;
    return;
  }
  if (starts_with(rest, " \"Corvane") && word == "[White") { g->engine_white = true; return; }
  if (starts_with(rest, " \"Corvane") && word == "[Black") { g->engine_black = true; return; }
  if (starts_with(rest, " \"1-") && word == "[Result") { g->white_won = true; return; }
  if (starts_with(rest, " \"0-") && word == "[Result") { g->black_won = true; return; }
  if (word == "[Event")
    g->engine_white = g->engine_black = g->white_won = g->black_won = false;
  g->pos = start;
  g->half_move = 0;
}

// True when the slider on from reaches to along a free line of the given kind.
bool slides_to(const position& p, int from, int to, bool diagonal) {
  const int df = file_of(to) - file_of(from), dr = rank_of(to) - rank_of(from);
  if (from == to) return false;
  if (diagonal ? (df != dr && df != -dr) : (df != 0 && dr != 0)) return false;
  const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
  for (int s = from + step; s != to; s += step)
    if (p.sq[s] != EMPTY) return false;
  return true;
}

// The move of the piece on from to to with the type bits the move generator gives it, or no move
// when that piece cannot move so (own piece on the target, blocked line, wrong pattern).
move shaped_move(const position& p, int from, int to, int promote) {
  const int piece = p.sq[from];
  const int target = p.sq[to];
  if (target != EMPTY && piece_colour(target) == p.wtm) return move();
  const int df = file_of(to) - file_of(from), dr = rank_of(to) - rank_of(from);
  switch (piece_type(piece)) {
    case KNIGHT:
      if (!((df * df + dr * dr) == 5)) return move();
      break;
    case BISHOP:
      if (!slides_to(p, from, to, true)) return move();
      break;
    case ROOK:
      if (!slides_to(p, from, to, false)) return move();
      break;
    case QUEEN:
      if (!slides_to(p, from, to, true) && !slides_to(p, from, to, false)) return move();
      break;
    case KING:
      if (df > 1 || df < -1 || dr > 1 || dr < -1) return move();
      break;
    case PAWN: {
      const int fwd = p.wtm == WHITE ? 1 : -1;
      int type = MOVE_PAWN;
      if (df == 0 && target == EMPTY) {
        if (dr == 2 * fwd) {
          if (rank_of(from) != (p.wtm == WHITE ? 1 : 6) || p.sq[from + 8 * fwd] != EMPTY) return move();
          type |= MOVE_DOUBLE;
        } else if (dr != fwd) {
          return move();
        }
      } else if ((df == 1 || df == -1) && dr == fwd) {
        if (target != EMPTY) type |= MOVE_CAPTURE;
        else if (p.ep != 0 && to == p.ep) type |= MOVE_CAPTURE | MOVE_EP;
        else return move();
      } else {
        return move();
      }
      if (rank_of(to) == 0 || rank_of(to) == 7) return move(from, to, type | MOVE_PROMOTE, promote);
      return move(from, to, type, 0);
    }
    default:
      return move();
  }
  return move(from, to, target != EMPTY ? MOVE_CAPTURE : 0, 0);
}

// Makes m, a move of a shape p's generator gives, on a copy of p into *after; true when it is
// legal. Making a move tests legality itself only for the generator's own moves: a move out of
// check and castling are trusted there (the generator gives only evasions in check, and castling
// only with its right), so those are looked up among p's moves as the console's reader does.
bool make_legal(const position& p, move m, position* after) {
  if ((p.check || (m.type & MOVE_CASTLE)) && !legal_move(p, m)) return false;
  *after = p;
  return after->exec_move(m, 0) != 0;
}

}  // namespace

move read_pgn_move(const position& p, const char* text, position* after) {
  char t[16];
  size_t n = 0;
  for (; text[n] && n < sizeof t - 1; n++) t[n] = text[n];
  if (text[n]) return move();  // longer than any move
  while (n > 0 && (t[n - 1] == '+' || t[n - 1] == '#' || t[n - 1] == '!' || t[n - 1] == '?')) n--;
  t[n] = 0;
  if (n == 0) return move();

  // Castling, written with letters O, o or digits 0.
  if ((t[0] == 'O' || t[0] == 'o' || t[0] == '0') && n >= 3 && t[1] == '-' && t[2] == t[0]) {
    int to;
    if (n == 3) to = G1;
    else if (n == 5 && t[3] == '-' && t[4] == t[0]) to = C1;
    else return move();
    if (p.wtm == BLACK) to += A8;
    const move m(p.plist[p.wtm][KING][1], to, MOVE_CASTLE, 0);
    if (!(p.castle & (p.wtm == WHITE ? (to == G1 ? WHITE_OO : WHITE_OOO)
                                     : (to == G8 ? BLACK_OO : BLACK_OOO))))
      return move();
    return make_legal(p, m, after) ? m : move();
  }

  int piece = 0;  // 0: a pawn, or in coordinate text the piece on the from-square
  size_t i = 0;
  if (const int named = san_piece_type(t[0])) {
    piece = named;
    i = 1;
  }
  // A promotion at the end: "=Q", or the letter alone after the destination ("e8Q", "e7e8q").
  int promote = 0;
  if (n >= 2 && t[n - 2] == '=') {
    promote = promotion_type(t[n - 1]);
    if (!promote) return move();
    n -= 2;
  } else if (n >= 3 && promotion_type(t[n - 1]) && t[n - 2] >= '1' && t[n - 2] <= '8') {
    promote = promotion_type(t[n - 1]);
    n -= 1;
  }
  if (n < i + 2) return move();
  const char tf = t[n - 2], tr = t[n - 1];
  if (tf < 'a' || tf > 'h' || tr < '1' || tr > '8') return move();
  const int to = (tf - 'a') + 8 * (tr - '1');
  // What stands between the piece letter and the destination: at most a file, a rank and a
  // capture or move sign.
  int from_file = -1, from_rank = -1;
  for (size_t k = i; k < n - 2; k++) {
    const char c = t[k];
    if (c >= 'a' && c <= 'h' && from_file < 0 && from_rank < 0) from_file = c - 'a';
    else if (c >= '1' && c <= '8' && from_rank < 0) from_rank = c - '1';
    else if ((c == 'x' || c == '-') && k == n - 3) continue;
    else return move();
  }
  if (piece == 0) {
    if (from_file >= 0 && from_rank >= 0) {
      const int code = p.sq[from_file + 8 * from_rank];
      if (code == EMPTY || piece_colour(code) != p.wtm) return move();
      piece = piece_type(code);
      const int from = from_file + 8 * from_rank;
      if (piece == KING && rank_of(from) == rank_of(to) && (to - from == 2 || from - to == 2)) {
        const move m(from, to, MOVE_CASTLE, 0);  // castling in coordinate text: e1g1
        return make_legal(p, m, after) ? m : move();
      }
    } else {
      piece = PAWN;
      if (from_rank >= 0) return move();
    }
  }
  if (promote && (piece != PAWN || (rank_of(to) != 0 && rank_of(to) != 7))) return move();
  if (!promote) promote = QUEEN;

  move found;
  int legal = 0;
  const int8_t* list = p.plist[p.wtm][piece];
  for (int k = 1; k <= list[0]; k++) {
    const int from = list[k];
    if (from_file >= 0 && file_of(from) != from_file) continue;
    if (from_rank >= 0 && rank_of(from) != from_rank) continue;
    if (piece == PAWN && from_file < 0 && file_of(from) != file_of(to)) continue;
    const move m = shaped_move(p, from, to, promote);
    if (m.is_null()) continue;
    position next;
    if (!make_legal(p, m, &next)) continue;
    if (++legal > 1) return move();
    found = m;
    *after = next;
  }
  return legal == 1 ? found : move();
}

const char* build_options_fault(const build_options& options) {
  if (options.start_book) return nullptr;
  if (options.depth < 1) return " The line depth must be 1 or more: no book written\n";
  // The console form's scores stop at 65535; the learning form's are not capped.
  if (!learning_form && options.min_count > BOOK_COUNT_MAX)
    return " The minimum count must be 65535 or less: no book written\n";
  return nullptr;
}

bool build_book_from(std::FILE* in, int64_t size, const std::string& out, const position& start,
                     const build_options& options) {
  if (const char* fault = build_options_fault(options)) {
    std::fputs(fault, stdout);
    return false;
  }
  const int depth = options.start_book ? 60 : options.depth;
  const int min_count = options.start_book ? 1 : options.min_count;
  // A book that cannot take out's place (no regular file, one that may not be written) is refused
  // before anything is read. A book the user may write in a folder where no file can be made is
  // written in place.
  replacement book(out, true);
  std::string error;
  std::FILE* f = book.open(false, &error);
  if (!f) {
    std::printf("Error (%s): no book written\n", error.c_str());
    return false;
  }
  chunk_folder folder;
  if (!folder.create(&error)) {
    std::printf("Error creating a temporary folder for the chunks (%s): no book written\n",
                error.c_str());
    return false;
  }
  record_buffer buffer(std::max(options.buffer_records, 1));
  std::vector<std::string> chunks;
  pgn_words words(in);
  game_state g;
  g.pos = start;
  int chunk = 1;

  auto write_chunk = [&]() {
    buffer.sort();
    const std::string name = folder.keep(chunk);
    int reason = 0;
    if (!write_records(name, buffer.data(), size_t(buffer.used()), &reason)) {
      std::printf("Error writing chunk file %s (%s): no book written\n", name.c_str(),
                  reason_of(reason));
      return false;
    }
    chunks.push_back(name);
    buffer.clear();
    return true;
  };

  for (pgn_words::kind k = words.next(); k != pgn_words::END; k = words.next()) {
    if (k == pgn_words::TAG) {
      read_tag(words.word(), words.rest(), start, &g);
      continue;
    }
    if (k == pgn_words::HASH_LINE) {
      g = game_state();
      g.pos = start;
      continue;
    }
    std::string w = words.word();
    if (w[0] == '$' || w == "*" || w == "0-1") continue;  // annotation glyphs, results
    if (w[0] >= '1' && w[0] <= '9') {
      if (!strip_move_number(&w) || (w[0] >= '1' && w[0] <= '9')) continue;
    }
    // The counter stops at the depth, so that no game is long enough to overflow it.
    if (g.half_move >= depth) continue;
    g.half_move++;
    bool mark = true;
    if (options.start_book) mark = w.back() == '!';
    while (!w.empty() && (w.back() == '!' || w.back() == '?')) w.pop_back();
    position next;
    // A word that holds a NUL character is no move, whatever stands before the NUL.
    const move m = w.empty() || w.find('\0') != std::string::npos
                       ? move()
                       : read_pgn_move(g.pos, w.c_str(), &next);
    if (m.is_null()) {
      g.half_move = depth;  // the rest of this game is not counted
      continue;
    }
    g.pos = next;
    // Every counted move whose slot is a multiple of 1000 says how far the reading is, a
    // position found again as well as a new one.
    const int s = buffer.slot(g.pos.hcode);
    if (s != 0 && s % 1000 == 0) {
      const float percent = size > 0 ? float(words.consumed()) * 100.0f / float(size) : 100.0f;
      std::printf("Adding %dth record to chunk %d, %.3g%% done\n", s, chunk, percent);
      std::fflush(stdout);
    }
    if (mark) {
      book_rec& r = buffer[s];
      const bool white_moved = g.pos.wtm == BLACK;
      r.score = capped(int64_t(r.score) + 1);
      if ((g.white_won && g.engine_white && white_moved) || (g.black_won && g.engine_black && !white_moved))
        r.wins = capped(int64_t(r.wins) + 1);
      if ((g.black_won && g.engine_white && white_moved) || (g.white_won && g.engine_black && !white_moved))
        r.losses = capped(int64_t(r.losses) + 1);
    }
    if (buffer.full()) {
      if (chunk >= options.max_chunks) {
        std::printf("Too many positions: the rest of the input was not read\n");
        break;
      }
      std::printf("Sorting records for chunk %d\n", chunk);
      if (!write_chunk()) return false;
      chunk++;
    }
  }
  if (words.failed()) {
    std::printf("Error reading the PGN file: no book written\n");
    return false;
  }
  if (buffer.used() > 0) {
    std::printf("Sorting records for last chunk\n ");
    std::fflush(stdout);
    if (!write_chunk()) return false;
  }

  // Many chunks are merged in passes, so that only a bounded number of files is open at once.
  const int fan_in = std::max(options.merge_fan_in, 2);
  int pass_file = options.max_chunks + 1;
  while (int(chunks.size()) > fan_in) {
    std::vector<std::string> merged;
    for (size_t first = 0; first < chunks.size(); first += size_t(fan_in)) {
      std::vector<std::string> group(chunks.begin() + first,
                                     chunks.begin() + std::min(chunks.size(), first + size_t(fan_in)));
      const std::string name = folder.keep(pass_file++);
      errno = 0;
      std::FILE* f = std::fopen(name.c_str(), "wb");
      int reason = errno;
      bool ok = f && merge_chunks(group, f, false, 0, &reason);
      if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        reason = errno;
      }
      if (!ok) {
        std::printf("Error merging chunk files into %s (%s): no book written\n", name.c_str(),
                    reason_of(reason));
        return false;
      }
      for (const std::string& c : group) folder.forget(c);
      merged.push_back(name);
    }
    chunks = merged;
  }

  std::printf("Writing book file...\n");
  std::fflush(stdout);
  int64_t records = 0;
  int reason = 0;
  if (!merge_chunks(chunks, f, true, min_count, &reason, &records)) {
    std::printf("Error writing book file %s (%s): no book written\n", out.c_str(),
                reason_of(reason));
    return false;
  }
  // A book without a record is worth nothing: an old book stays rather than become empty, and
  // the empty book is written only where there was none.
  if (records == 0) {
    // A start book keeps every move marked with "!": none was, when a move was counted.
    const char* why = chunks.empty()        ? "No move was counted"
                      : options.start_book ? "No move was marked with \"!\""
                                           : "No record reached the minimum count";
    if (book.replaces_a_file()) {
      std::printf("%s: the book %s is left as it was\n", why, out.c_str());
      return false;
    }
    std::printf("%s: the book %s is empty\n", why, out.c_str());
  }
  if (!book.place(&error)) {
    std::printf("Error (%s): no book written\n", error.c_str());
    return false;
  }
  return true;
}

void build_book(position start) {
  // Names to 4095 characters; a longer one is refused, never cut to another name.
  char pgn[4096], answer[64], out[4096];
  build_options options;
  if (!ask_word(" Enter name of book text file: ", pgn, sizeof pgn)) return;
  if (!ask_word(" Will this be a starting book\n  (special format for pgn file, see start.pgn)? (y/n): ",
                answer, sizeof answer))
    return;
  options.start_book = std::strcmp(answer, "y") == 0;
  // An answer that would build an empty book over the old one ends the dialogue at once.
  if (!options.start_book) {
    if (!ask_int(" Enter line depth of book: ", &options.depth)) return;
    if (options.depth < 1) {
      std::fputs(build_options_fault(options), stdout);
      return;
    }
    if (!ask_int(" Enter the minimum number of times a move must be played: ", &options.min_count))
      return;
    if (const char* fault = build_options_fault(options)) {
      std::fputs(fault, stdout);
      return;
    }
  }
  if (!ask_word(" Enter the name for the output book: ", out, sizeof out)) return;
  std::printf(" Building book.... please wait.\n");
  std::fflush(stdout);
  // Only a regular file: a FIFO or a device would hold the build until it gave something.
  std::string why;
  std::FILE* in = open_without_waiting(pgn, &why);
  if (!in) {
    if (errno == ENOENT || errno == ENOTDIR)
      std::printf("File not found!\n");
    else
      std::printf("The PGN file cannot be read (%s): no book written\n", why.c_str());
    return;
  }
  std::error_code ec;
  if (std::strcmp(pgn, out) == 0 || fs::equivalent(pgn, out, ec)) {
    std::fclose(in);
    std::printf("The output book must not be the input file: no book written\n");
    return;
  }
  int64_t size = 0;
  if (book_seek(in, 0, SEEK_END) == 0) size = book_tell(in);
  book_seek(in, 0, SEEK_SET);
  build_book_from(in, size, out, start, options);
  std::fclose(in);
  std::fflush(stdout);
}
