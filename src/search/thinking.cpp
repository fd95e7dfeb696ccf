// Thinking output: the lines that show the search's progress on standard output (console and
// xboard forms), the same lines in the log, the search's other log lines and its statistics.
#include "search/search.h"

#include <cstdarg>
#include <cstdio>

#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "eval/values.h"

namespace {

// A text of fixed capacity that never overruns: appends past the end are cut.
struct text_buf {
  char s[4096];
  int len = 0;
  text_buf() { s[0] = 0; }
  void add(const char* fmt, ...) {
    if (len >= int(sizeof s) - 1) return;
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf writes only into the space left but returns the full length of the text, so len
    // can overshoot and is pulled back below. With len at 4090, a text of 20 characters leaves
    // five in s, and len goes from 4110 to 4095, the place of the closing zero.
    int n = std::vsnprintf(s + len, sizeof s - len, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    len += n;
    if (len > int(sizeof s) - 1) len = int(sizeof s) - 1;
  }
};

float pawn_unit() { return float(value[PAWN] > 0 ? value[PAWN] : 1); }

// Mate scores print without a number; the others print in pawns, so 150 with a pawn worth 100
// gives 1.50.
void add_score(text_buf& b, int max_ply, int score) {
  if (score >= MATE_THRESHOLD)
    b.add(" %2i.  MATE+ ", max_ply);
  else if (score <= -MATE_THRESHOLD)
    b.add(" %2i.  MATE- ", max_ply);
  else
    b.add(" %2i.  %5.2f ", max_ply, double(float(score) / pawn_unit()));
}

// elapsed is in hundredths of a second and prints as whole seconds: 1234 gives 12.
void add_time_nodes(text_buf& b, int elapsed, uint64_t nodes) {
  b.add(" %4i %8llu  ", elapsed / 100, static_cast<unsigned long long>(nodes));
}

// The root line pc[0] in SAN with move numbers, each move made in a copy of the root before the
// next is read. With cut, a line of five or more moves ends after four with " ... ".
void add_line(text_buf& b, tree_search& t, bool cut) {
  position cur = t.node[0].pos;
  int n = 0;
  // With Black to move n starts at 1, so Black's first move gets no number of its own and the next
  // White move is numbered 2.
  if (cur.wtm == BLACK && !t.pc[0][0].is_null()) {
    b.add(" 1. ...");
    n = 1;
  }
  for (int k = 0; k < MAX_PLY; k++) {
    move m = t.pc[0][k];
    if (m.is_null()) break;
    // Reached only when a fifth move exists, so a line of exactly four moves ends without the
    // dots.
    if (cut && k == 4) {
      b.add(" ... ");
      break;
    }
    // The move is tried in a second copy because print_move needs the position before the move; a
    // move that exec_move rejects ends the line unprinted.
    position after = cur;
    if (!after.exec_move(m, 0)) break;
    char san[16] = {};
    cur.print_move(m, san, &t);
    if (n % 2 == 0) b.add(" %i.", n / 2 + 1);
    b.add(" %s", san);
    n++;
    cur = after;
  }
}

bool listed(const tree_search& t, move m) {
  for (int i = 0; i < t.bmcount && i < 256; i++)
    if (t.bmoves[i] == m) return true;
  return false;
}

// Keeps the time from which the shown move has been right in a test suite.
void record_test_result(tree_search& t, int score, int elapsed) {
  if (!t.test_mode) return;
  bool solved = false;
  // With 'b' the shown move must be in the list, with 'a' it must be outside it; an empty list
  // never counts as solved.
  if (t.bmcount > 0 && t.h3[0] == 'b') solved = listed(t, t.pc[0][0]);
  if (t.bmcount > 0 && t.h3[0] == 'a') solved = !listed(t, t.pc[0][0]);
  if (solved) {
    // Set only on the change from unsolved (-1) to solved: right at 250 stores 2.5, and still
    // right at 900 keeps 2.5, while a wrong move in between resets it to -1.
    if (t.soltime == -1) t.soltime = float(elapsed) * 0.01f;
  } else {
    t.soltime = -1;
  }
  t.best_score = score;
}

// Converting a double outside the int range is undefined, so both ends are clamped first; the
// negated test sends NaN to the upper end.
int clamp_rate(double v) {
  if (!(v < 2147483647.0)) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return int(v);
}

}  // namespace

// shown_move carries the state between calls: the best move of a console line left without a
// newline, or null when no line is open. The fail marks that return early skip record_test_result,
// so a test's time and score change only with a full line.
void tree_search::search_display(int score) {
  const int e = GetTime() - start_time;
  text_buf b;
  if (xboard) {
    if (fail_state == 1 || fail_state == -1) {
      std::fputs(fail_state == 1 ? "++\n" : "--\n", stdout);
      std::fflush(stdout);
      return;
    }
    // Centipawns: the product is taken in single precision, so that no score overflows it.
    b.add("  %2i  %5i ", max_ply, clamp_rate(float(score) * 100.0f / pawn_unit()));
    b.add("%7i %6llu ", e, static_cast<unsigned long long>(nodes));
    add_line(b, *this, false);
    b.add("\n");
    std::fputs(b.s, stdout);
    shown_move = move();
    std::fflush(stdout);
    record_test_result(*this, score, e);
    return;
  }

  // A fail low of the first root move (learning form) is only marked on the open line.
  if (fail_state == -1) {
    std::fputs(" <--> ", stdout);
    std::fflush(stdout);
    return;
  }
  // The console form takes a fresh line for every line of an analysis; the learning form only
  // when another best move is open.
  const bool fresh = !shown_move.is_null() &&
                     ((analysis_mode && !learning_form) || shown_move != pc[0][0]);
  // fresh means that an open line must be closed before printing. Without it, a fail high only
  // adds a mark where the output stands.
  if (fail_state == 1) {
    if (!fresh) {
      std::fputs(" <++> ", stdout);
      std::fflush(stdout);
      return;
    }
    b.add("\n%3i.   ++   ", max_ply);
    add_time_nodes(b, e, nodes);
    add_line(b, *this, !analysis_mode);
    b.add("\n");
    std::fputs(b.s, stdout);
    shown_move = move();
  } else if (fresh) {
    b.add("\n");
    add_score(b, max_ply, score);
    add_time_nodes(b, e, nodes);
    add_line(b, *this, !analysis_mode);
    b.add("\n");
    std::fputs(b.s, stdout);
    shown_move = move();
  } else {
    // The old line is wiped before the new one is written, so a shorter text leaves no tail of it.
    std::fputs("\r                                                                              \r",
               stdout);
    std::fflush(stdout);
    add_score(b, max_ply, score);
    add_time_nodes(b, e, nodes);
    add_line(b, *this, !analysis_mode);
    std::fputs(b.s, stdout);
    shown_move = pc[0][0];
  }
  std::fflush(stdout);
  record_test_result(*this, score, e);
}

// A fail low is logged without time, nodes or moves; the other lines carry the whole variation,
// uncut even where the console shortens it.
void tree_search::log_search(int score) {
  if (!write_out_wanted()) return;
  const int e = GetTime() - start_time;
  text_buf b;
  if (fail_state == -1) {
    b.add("%3i.   --   \n", max_ply);
    write_out(b.s);
    return;
  }
  if (fail_state == 1)
    b.add("%3i.   ++   ", max_ply);
  else
    add_score(b, max_ply, score);
  add_time_nodes(b, e, nodes);
  add_line(b, *this, false);
  b.add("\n");
  write_out(b.s);
  // Flushed only once the search has run for three seconds.
  if (logging && e > 299) logfile.flush();
}

void log_search_start(const position& p) {
  if (!write_out_wanted()) return;
  static const char white_letters[] = " PNBRQK";
  static const char black_letters[] = " pnbrqk";
  text_buf b;
  b.add("---------------------------------------------------------------\n");
  b.add("Starting search on position:\n");
  for (int rank = 7; rank >= 0; rank--) {
    // A run of empty squares is written when a piece or the end of the rank closes it: a white
    // king alone on the e-file gives 4K3.
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = p.sq[rank * 8 + file];
      const int type = piece_type(code);
      if (code == EMPTY || type > KING) {
        empty++;
        continue;
      }
      if (empty) b.add("%i", empty);
      empty = 0;
      b.add("%c", piece_colour(code) ? white_letters[type] : black_letters[type]);
    }
    if (empty) b.add("%i", empty);
    if (rank > 0) b.add("/");
  }
  b.add(p.wtm ? " w " : " b ");
  if (p.castle & 15) {
    if (p.castle & WHITE_OO) b.add("K");
    if (p.castle & WHITE_OOO) b.add("Q");
    if (p.castle & BLACK_OO) b.add("k");
    if (p.castle & BLACK_OOO) b.add("q");
  } else {
    b.add("-");
  }
  // Square 44 is 5 * 8 + 4 and prints as e6; 0 means no en passant square.
  if (p.ep > 0 && p.ep < 64)
    b.add(" %c%i", 'a' + file_of(p.ep), rank_of(p.ep) + 1);
  else
    b.add(" -");
  b.add("\n");
  write_out(b.s);
}

// fmt must hold exactly one string conversion; a null move puts an empty text there. p is a copy,
// so print_move cannot change the caller's position. The line is cut at 127 characters.
void log_move_line(const char* fmt, move m, position p, tree_search* ts) {
  if (!write_out_wanted()) return;
  char san[16] = {};
  if (!m.is_null()) p.print_move(m, san, ts);
  char line[128];
  std::snprintf(line, sizeof line, fmt, san);
  write_out(line);
}

void search_statistics(tree_search* t, int elapsed) {
  // Holds hundredths of a second, which the factor 100 below turns into a rate per second: 50000
  // nodes in 200 hundredths give 250 * 100 = 25000. An elapsed time of 0 counts as one hundredth.
  const float secs = elapsed > 0 ? float(elapsed) : 1.0f;
  const int node_rate = clamp_rate(double(float(t->nodes) / secs) * 100.0);
  // A divisor of 1 replaces 0, which would divide by zero. For the percentage, a fail_high_first
  // of 3 with a fail_high of 4 gives 75.
  const uint64_t fh = t->fail_high ? t->fail_high : 1;
  const int pct = clamp_rate(double(float(t->fail_high_first) / float(fh)) * 100.0);
  typedef unsigned long long ull;
  // The learning form prints its own set of lines, without score_hash_hits, and returns. As the
  // function is no template, both branches are compiled and must stay valid in either form.
  if constexpr (learning_form) {
    if (post && !xboard) {
      std::printf("\nnode_count = %llu quiescent nodes = %llu eval_count = %llu\n", ull(t->nodes),
                  ull(t->qnodes), ull(t->evals));
      std::printf("hash hits = %llu hash moves = %llu pawn hash hits = %llu\n",
                  ull(t->hash_hits), ull(t->hash_moves), ull(t->pawn_hash_hits));
      std::printf("node_rate = %i null cuts = %llu exten = %llu qchecks = %llu\n", node_rate,
                  ull(t->null_cuts), ull(t->exten), ull(t->qchecks));
      std::printf(" int_iter = %llu egtb_probes = %llu egtb_hits = %llu fail_high(%%) = %i\n",
                  ull(t->int_iter), ull(t->egtb_probes), ull(t->egtb_hits), pct);
      std::fflush(stdout);
    }
    if (write_out_wanted()) {
      char line[256];
      std::snprintf(line, sizeof line, "node_count = %llu, quiescent_nodes = %llu, eval_count = %llu\n",
                    ull(t->nodes), ull(t->qnodes), ull(t->evals));
      write_out(line);
      std::snprintf(line, sizeof line, "hash hits = %llu, hash moves = %llu, pawn hash hits = %llu\n",
                    ull(t->hash_hits), ull(t->hash_moves), ull(t->pawn_hash_hits));
      write_out(line);
      std::snprintf(line, sizeof line,
                    "node_rate = %i, null_cuts = %llu, exten = %llu, qchecks = %llu, int_iter = %llu\n",
                    node_rate, ull(t->null_cuts), ull(t->exten), ull(t->qchecks), ull(t->int_iter));
      write_out(line);
      std::snprintf(line, sizeof line, "egtb_probes = %llu, egtb_hits = %llu, fail_high(pct) = %i\n",
                    ull(t->egtb_probes), ull(t->egtb_hits), pct);
      write_out(line);
    }
    return;
  }
  if (post && !xboard) {
    std::printf("\nnodes = %llu hash moves = %llu qnodes = %llu evals = %llu\n", ull(t->nodes),
                ull(t->hash_moves), ull(t->qnodes), ull(t->evals));
    std::printf("hash hits = %llu pawn hash hits = %llu score hash hits = %llu\n",
                ull(t->hash_hits), ull(t->pawn_hash_hits), ull(t->score_hash_hits));
    std::printf("node_rate = %i null cuts = %llu exten = %llu qchecks = %llu\n", node_rate,
                ull(t->null_cuts), ull(t->exten), ull(t->qchecks));
    std::printf("int_iter = %llu egtb_probes = %llu egtb_hits = %llu fail_high(%%) = %i\n",
                ull(t->int_iter), ull(t->egtb_probes), ull(t->egtb_hits), pct);
    std::fflush(stdout);
  }
  if (write_out_wanted()) {
    // One buffer serves all the log lines, so each text has to be written out before the next is
    // formatted.
    char line[256];
    std::snprintf(line, sizeof line, "nodes = %llu, qnodes = %llu, evals = %llu, hash moves = %llu\n",
                  ull(t->nodes), ull(t->qnodes), ull(t->evals), ull(t->hash_moves));
    write_out(line);
    std::snprintf(line, sizeof line,
                  "hash hits = %llu, pawn hash hits = %llu, score hash hits = %llu\n",
                  ull(t->hash_hits), ull(t->pawn_hash_hits), ull(t->score_hash_hits));
    write_out(line);
    std::snprintf(line, sizeof line,
                  "node_rate = %i, null_cuts = %llu, exten = %llu, qchecks = %llu, int_iter = %llu\n",
                  node_rate, ull(t->null_cuts), ull(t->exten), ull(t->qchecks), ull(t->int_iter));
    write_out(line);
    std::snprintf(line, sizeof line, "egtb_probes = %llu, egtb_hits = %llu, fail_high(pct) = %i\n",
                  ull(t->egtb_probes), ull(t->egtb_hits), pct);
    write_out(line);
  }
}
