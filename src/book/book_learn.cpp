#include "book/book_learn.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "control/settings.h"

namespace {

learned_pick learn_book[LEARN_BOOK_SLOTS];

// why: the reason when the file is no book, else empty.
void report_no_update(const std::string& why) {
  if (why.empty())
    std::printf("\nError(NoBookUpdate)\n");
  else
    std::printf("\nError(NoBookUpdate--not a book file: %s)\n", why.c_str());
  std::fflush(stdout);
}

// The place of the record with key in the open book f of count records: its remembered place
// when the key is still there, else wherever a lookup finds it; -1 when it is gone. *r gets the
// record as it now stands in the file.
int64_t locate(std::FILE* f, int64_t count, uint64_t key, int64_t remembered, book_rec* r) {
  if (remembered >= 0 && remembered < count &&
      book_seek(f, remembered * BOOK_REC_SIZE, SEEK_SET) == 0 && read_book_rec(f, r) &&
      r->key == key)
    return remembered;
  int64_t at = -1;
  return find_key(key, count, r, f, &at) ? at : -1;
}

// The wins of a record after a game that result (1) credits or (0, -1) debits: one more up to
// the raise limit, one less down to the smallest count.
int64_t learned_wins(int64_t wins, int result) {
  if (result == 1) return wins <= BOOK_LEARN_RAISE_LIMIT ? wins + 1 : wins;
  return wins > INT32_MIN ? wins - 1 : wins;
}

}  // namespace

void remember_book_pick(game_rec* g, const book_rec& r, int64_t index, const std::string& path) {
  if (g->learn_count < 0 || g->learn_count >= LEARN_BOOK_SLOTS) return;
  learned_pick& e = learn_book[g->learn_count];
  e.rec = r;
  e.index = index;
  e.path = path;
  g->learn_count++;
}

const learned_pick& remembered_pick(int i) { return learn_book[i]; }

void book_learn(int result, game_rec* g) {
  const int n = std::clamp(g->learn_count, 0, LEARN_BOOK_SLOTS);
  for (int i = 0; i < n; i++) {
    book_count_t& wins = learn_book[i].rec.wins;
    wins = static_cast<book_count_t>(learned_wins(wins, result));
  }

  std::FILE* f = nullptr;
  std::string open_path, why;
  bool ok = true;
  for (int i = 0; i < n && ok; i++) {
    const learned_pick& e = learn_book[i];
    // A record picked twice in the game (a hint, then the move itself) learns once.
    bool seen = false;
    for (int j = 0; j < i && !seen; j++)
      seen = learn_book[j].rec.key == e.rec.key && learn_book[j].path == e.path;
    if (seen) continue;
    if (!f || open_path != e.path) {
      if (f && std::fclose(f) != 0) ok = false;
      f = ok ? std::fopen(e.path.c_str(), "r+b") : nullptr;
      open_path = e.path;
      if (!f) {
        ok = false;
        break;
      }
      // A text file in the book's place (the book replaced since the pick) is named and left as
      // it is: a record written into it would damage it.
      why = book_text_fault(f, e.path);
      if (!why.empty()) {
        ok = false;
        break;
      }
    }
    const int64_t count = book_record_count(f);
    book_rec now;
    const int64_t at = locate(f, count, e.rec.key, e.index, &now);
    if (at < 0) continue;  // no longer in the book
    const int64_t wins = learned_wins(now.wins, result);
    if (wins == now.wins) continue;
    now.wins = static_cast<book_count_t>(wins);
    ok = book_seek(f, at * BOOK_REC_SIZE, SEEK_SET) == 0 && write_book_rec(f, now) &&
         std::fflush(f) == 0;
  }
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) report_no_update(why);
}

void book_learning_after_search(const tree_search* ts, game_rec* g) {
  if (ts->pondering || ts->analysis_mode || ts->test_mode) return;
  if (!g->book_learn_on || !BOOK_LEARNING) return;
  const int s = ts->change_score;
  if (g->book == 0 && g->learn_count > 0) {
    if (s > BOOK_LEARN_THRESHOLD) {
      book_learn(1, g);
      g->learn_won = g->learn_count;
      g->learn_count = -1;
    } else if (s < -BOOK_LEARN_THRESHOLD) {
      book_learn(0, g);
      g->learn_count = -1;
    }
  } else if (g->learn_won != 0 && s < -BOOK_LEARN_THRESHOLD) {
    g->learn_count = g->learn_won;
    book_learn(-1, g);
    g->learn_won = 0;
    g->learn_count = -1;
  }
}
