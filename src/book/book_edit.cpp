#include "book/book_edit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "book/book_choice.h"
#include "book/book_dialogue.h"
#include "control/file_opening.h"
#include "control/game_rec.h"
#include "control/settings.h"
#include "control/whole_file_writer.h"

namespace {

const char* const HELP_TEXT =
    "******************* Book Editing Mode ***********************\n"
    "Each move in the book has a \"score\" and a \"gambit flag\".\n"
    "The frequency with which moves are played is given by its\n"
    "percentage (which is computed from the scores of all the moves).\n"
    "A move with a percentage of 0, has a less than a 0.1% chance\n"
    "of being played.  To prevent such a move entirely, its\n"
    "raw score must be set to zero (via editing). The gambit flag\n"
    "determines whether a quick blunder search will be done before\n"
    "the move is played in a game.  To play this move as a gambit\n"
    "and skip the blunder search, set the \"gambit flag\" to 1.\n"
    "A blunder search is never done on a move from the starting book.\n"
    "To add a move to the book, simply try to edit that move.\n";

// A game record of the editor's own, zero-filled like the program's global one and kept off the
// stack (it is large); its book is off, so that its search really searches.
class private_game {
 public:
  private_game() {
    // Constructing a game record sets up the standard start, which resets the castling masks
    // that every position shares; the current game's masks are put back.
    int masks[64];
    std::memcpy(masks, castle_mask, sizeof masks);
    memory_ = std::calloc(1, sizeof(game_rec));
    if (memory_) g_ = new (memory_) game_rec;
    std::memcpy(castle_mask, masks, sizeof masks);
    if (g_) {
      g_->book = 0;
      g_->book_learn_on = 0;
    }
  }
  ~private_game() {
    if (g_) g_->~game_rec();
    std::free(memory_);
  }
  private_game(const private_game&) = delete;
  private_game& operator=(const private_game&) = delete;
  game_rec* get() const { return g_; }

  // Sets the record up to search q at a valid half-move number whose key history holds q.
  void hold(const position& q) {
    g_->pos = g_->reset_pos = q;
    g_->half_move = g_->reset_half_move = q.wtm ? 1 : 2;
    g_->hash_history[g_->half_move - 1] = q.hcode;
  }

 private:
  void* memory_ = nullptr;
  game_rec* g_ = nullptr;
};

// One record of the book file name at record number index, or the lookup of m in p.
bool lookup(const std::string& name, const position& p, move m, book_rec* r, int64_t* index) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  const bool found = !m.is_null() && find_record(p, m, book_record_count(f), r, f);
  if (found) *index = book_found_index;
  std::fclose(f);
  return found;
}

bool rewrite_record(const std::string& name, int64_t index, const book_rec& r) {
  std::FILE* f = std::fopen(name.c_str(), "r+b");
  if (!f) return false;
  const bool written = book_seek(f, index * BOOK_REC_SIZE, SEEK_SET) == 0 && write_book_rec(f, r);
  return std::fclose(f) == 0 && written;
}

// The smallest value a counting field holds: the learning form's fields are signed.
constexpr int64_t BOOK_COUNT_MIN = learning_form ? INT32_MIN : 0;

// Reads a counting field; a value outside its range is brought into it, with a message.
bool ask_count(const char* prompt, book_count_t* field) {
  int v = 0;
  if (!ask_int(prompt, &v)) return false;
  if (v < BOOK_COUNT_MIN || v > BOOK_COUNT_MAX) {
    v = v < BOOK_COUNT_MIN ? int(BOOK_COUNT_MIN) : int(BOOK_COUNT_MAX);
    std::printf(" Value limited to %d\n", v);
  }
  *field = static_cast<book_count_t>(v);
  return true;
}

}  // namespace

bool insert_book_record(const std::string& name, const book_rec& r, std::string* error) {
  std::string why;
  if (!error) error = &why;
  std::FILE* in = open_without_waiting(name, error);
  if (!in) {
    *error = "cannot read " + name + ": " + *error;
    return false;
  }
  // The copy, which may take a while for a large book, is removed when a signal ends the process
  // meanwhile; the book stays as it was until the copy is complete. A book the user may write in
  // a folder where no file can be made is written in place.
  replacement fresh(name, true);
  std::FILE* out = fresh.open(false, error);
  if (!out) {
    std::fclose(in);
    return false;
  }
  bool ok = true, placed = false;
  book_rec next;
  while (ok && read_book_rec(in, &next)) {
    if (!placed && next.key > r.key) {
      ok = write_book_rec(out, r);
      placed = true;
    }
    ok = ok && write_book_rec(out, next);
  }
  const bool read_failed = std::ferror(in) != 0;
  const int reason = errno;
  if (ok && !read_failed && !placed) ok = write_book_rec(out, r);
  std::fclose(in);
  if (read_failed) {
    *error = "cannot read " + name + ": " + std::strerror(reason ? reason : EIO);
    return false;
  }
  if (!ok) {
    *error = "cannot write " + name + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  return fresh.place(error);
}

void edit_book(uint64_t, position* p) {
  private_game game_copy;
  game_rec* g = game_copy.get();
  if (!g) {
    std::printf(" Not enough memory for the book editor\n");
    return;
  }
  const position pos = *p;
  position gen = pos;
  move_list list;
  gen.allmoves(&list, &g->ts);

  char file[4096];
  if (!ask_word(" Enter book file to modify: ", file, sizeof file)) return;
  const std::string name = file;
  // The book must exist and be writable, and it must be a book of this form: a record written
  // into any other file would damage it. What is no regular file is refused, with what it is,
  // before it is opened to write: opening a device may do something, and a FIFO takes what is
  // written into it.
  {
    std::string kind;
    std::FILE* probe = open_without_waiting(name, &kind);
    if (!probe && errno == 0) {
      std::printf(" Not a book file: %s!\n", kind.c_str());
      return;
    }
    if (probe) std::fclose(probe);
    std::FILE* f = std::fopen(file, "r+b");
    if (!f) {
      if (errno == ENOENT || errno == ENOTDIR)
        std::printf(" File not found!\n");
      else
        std::printf(" The book file cannot be written (%s)!\n", std::strerror(errno));
      return;
    }
    std::fclose(f);
  }
  const std::string fault = book_file_fault(name);
  if (!fault.empty()) {
    std::printf(" Not a book file: %s!\n", fault.c_str());
    return;
  }
  post = 1;

  // Every move's record and main-book weight; the total counts the moves that are played.
  std::vector<book_rec> records(size_t(list.count));
  std::vector<int64_t> weights(size_t(list.count), 0);
  std::vector<bool> found(size_t(list.count), false);
  int64_t total = 0;
  for (int i = 0; i < list.count; i++) {
    int64_t index = 0;
    found[i] = lookup(name, pos, list.mv[i].m, &records[i], &index);
    // The learning form's total counts every found move's scaled score, whatever its sign.
    if (found[i])
      weights[i] = learning_form ? wins_scaled_score(records[i]) : main_book_weight(records[i]);
    total += weights[i];
  }
  std::fputs(HELP_TEXT, stdout);

  const float scale = total > 0 ? (1.0f / static_cast<float>(total)) * 1000.0f : 0.0f;
  int shown = 0;
  for (int i = 0; i < list.count; i++) {
    if (!found[i] || records[i].score <= 0) continue;
    char san[16];
    gen = pos;
    gen.print_move(list.mv[i].m, san, &g->ts);
    const float weight = static_cast<float>(weights[i]);
    float percent = static_cast<float>(static_cast<int64_t>(weight * scale)) * 0.1f;
    if constexpr (learning_form) {
      // The move's scaled score whole, not its integer part, over the total of integer parts.
      const double share =
          total != 0 ? wins_scaled_value(records[i]) / double(total) * 1000.0 : 0.0;
      percent = static_cast<float>(static_cast<int64_t>(share)) / 10.0f;
    }
    std::printf("  Move: %5s play %%: %4.3g, gambit: %d", san, percent, int(records[i].gambit));
    if (++shown % 2 == 0) std::printf("\n");
  }
  if (shown % 2 == 1) std::printf("\n");

  for (;;) {
    char word[256];
    if (!ask_word("\nEnter a move to be edited/investigated (0 = quit): ", word, sizeof word)) return;
    if (word[0] == '0') return;
    gen = pos;
    const move m = gen.parse_move(word, &g->ts);
    book_rec r;
    int64_t index = 0;
    if (lookup(name, pos, m, &r, &index)) {
      if constexpr (learning_form)
        std::printf(" raw score: %d gambit flag: %d wins: %d\n", int(r.score), int(r.gambit),
                    int(r.wins));
      else
        std::printf(" raw score: %d gambit flag: %d wins: %d losses: %d\n", int(r.score),
                    int(r.gambit), int(r.wins), int(r.losses));
      int seconds = 0;
      if (!ask_int(" Search time in seconds (0 = no search): ", &seconds)) return;
      if (seconds > 0) {
        std::printf(" Search of position *after* book move, so positive scores are bad! \n");
        position q = pos;
        if (q.exec_move(m, 0)) {
          game_copy.hold(q);
          const int limit = seconds > 3600000 ? 360000000 : seconds * 100;
          // The record's clocks hold just the time asked for, so the search takes that long.
          g->timeleft[BLACK] = g->timeleft[WHITE] = static_cast<float>(limit);
          g->ts.search(q, limit, g->half_move, g);
          std::printf("\n");
        } else {
          std::printf("Move illegal!\n");
        }
      }
      char yes[64];
      if (!ask_word(" Edit the record for this move (y/n) ", yes, sizeof yes)) return;
      if (std::strcmp(yes, "y") != 0) continue;
      int percent = 0;
      if (!ask_int(" Enter new percentage (0 = don't play): ", &percent)) return;
      if (percent < 0 || percent >= 100) {
        std::printf(" The percentage must be from 0 to 99!\n");
        continue;
      }
      const int64_t old_score = r.score;
      int64_t score = int64_t(percent) * (total - old_score) / (100 - percent);
      if (score < 0) score = 0;
      if (score > BOOK_COUNT_MAX) {
        score = BOOK_COUNT_MAX;
        std::printf(" Raw score limited to %lld\n", static_cast<long long>(score));
      }
      r.score = static_cast<book_count_t>(score);
      if (r.score != 0) {
        if (!ask_count(" Enter gambit flag: ", &r.gambit)) return;
        if (!ask_count(" Enter book wins: ", &r.wins)) return;
        if constexpr (!learning_form)
          if (!ask_count(" Enter book losses: ", &r.losses)) return;
      }
      if (!rewrite_record(name, index, r)) {
        std::printf(" Error writing the book file: the record is unchanged!\n");
        continue;
      }
      total = total - old_score + score;
    } else {
      std::printf(" No such move in book!\n");
      char yes[64];
      if (!ask_word(" Add a new record for this move (y/n)? ", yes, sizeof yes)) return;
      if (std::strcmp(yes, "y") != 0) continue;
      bool generated = false;
      for (int i = 0; i < list.count && !m.is_null(); i++)
        if (list.mv[i].m == m) generated = true;
      if (!generated) {
        std::printf(" Move illegal!\n");
        continue;
      }
      book_rec added;
      position q = pos;
      q.exec_move(m, 0);
      added.key = q.hcode;
      char prompt[96];
      std::snprintf(prompt, sizeof prompt, " Enter raw score (current total = %lld): ",
                    static_cast<long long>(total));
      if (!ask_count(prompt, &added.score)) return;
      if (!ask_count(" Enter gambit flag: ", &added.gambit)) return;
      std::string error;
      if (!insert_book_record(name, added, &error))
        std::printf(" Error writing the book file (%s): no record added!\n", error.c_str());
    }
  }
}
