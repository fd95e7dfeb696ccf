// The search driver: book and ponder handling, iterative deepening with aspiration windows, and
// the root pass with its own move selection, playing-strength skip, extension and reductions.
#include "search/search.h"

#include <cstdio>
#include <cstdlib>

#include "book/book.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/tb_probe.h"

namespace {

// The tree and root key of the last ponder search: its move is only reused for that very
// position, never for a same-looking move after a new game, a set-up or a takeback.
const tree_search* pondered_tree = nullptr;
uint64_t pondered_key = 0;

// The first legal move of p in generation order, 0 when there is none.
move first_legal_move(const position& p, tree_search* ts, move_list* scratch) {
  position root = p;
  root.allmoves(scratch, ts);
  for (int i = 0; i < scratch->count; i++) {
    position after = p;
    if (after.exec_move(scratch->mv[i].m, 0)) return scratch->mv[i].m;
  }
  return move();
}

// A clock in centiseconds as a whole number, truncated and kept inside the int range.
int whole_centiseconds(float t) {
  if (!(t < 2147483647.0f)) return 2147483647;
  if (t < -2147483647.0f) return -2147483647;
  return int(t);
}

// m is a move the generator gives for p and it leaves the own king safe.
bool legal_in(const position& p, move m, tree_search* ts, move_list* scratch) {
  if (m.is_null()) return false;
  position copy = p;
  copy.allmoves(scratch, ts);
  for (int i = 0; i < scratch->count; i++) {
    if (scratch->mv[i].m != m) continue;
    position after = p;
    return after.exec_move(m, 0) != 0;
  }
  return false;
}

// The move the transposition table holds for p, from its open-window entry first, else from its
// plain one; 0 when neither has one or the move is not a legal move of p.
move table_move(const position& p, tree_search* ts, move_list* scratch) {
  move m;
  int type = 4, depth = -2, threat = 0;
  const uint64_t masked = p.hcode ^ PV_KEY_MASK;
  get_hash(&masked, &type, &depth, &threat, &m);
  if (m.is_null()) get_hash(&p.hcode, &type, &depth, &threat, &m);
  return legal_in(p, m, ts, scratch) ? m : move();
}

// The move `line`[n] of a line when it starts with the same n moves as `ref`: that move of
// `ref`, else 0.
move same_start_move(const move* line, const move* ref, int n) {
  for (int k = 0; k < n; k++)
    if (ref[k] != line[k]) return move();
  return ref[n];
}

// A cut-off by the transposition table inside the principal variation ends the line that the
// search brings back, sometimes right after the root move, and leaves no reply to ponder on or
// to give as a hint. The line is continued from the table's stored moves; where the table holds
// none (a bound that failed low keeps no move), from the line of the previous iteration when
// this line starts with the same moves. Each move is checked for legality; the line ends after
// `length` moves in all, or before a move that repeats a position of the line.
void complete_line(tree_search* ts, const move* previous, int length) {
  move* line = ts->pc[0];
  if (length > MAX_PLY) length = MAX_PLY;
  position p = ts->node[0].pos;
  uint64_t seen[MAX_PLY + 1];
  seen[0] = p.hcode;
  int n = 0;
  while (n < MAX_PLY && !line[n].is_null()) {
    if (!p.exec_move(line[n], 0)) return;
    seen[++n] = p.hcode;
  }
  if (n >= length) return;
  move_list& scratch = ts->node[MAX_PLY].moves;
  for (; n < length; n++) {
    move m = table_move(p, ts, &scratch);
    if (m.is_null()) {
      m = same_start_move(line, previous, n);
      if (m.is_null() || !legal_in(p, m, ts, &scratch)) break;
    }
    position next = p;
    next.exec_move(m, 0);
    bool repeated = false;
    for (int k = 0; k <= n && !repeated; k++) repeated = seen[k] == next.hcode;
    if (repeated) break;
    line[n] = m;
    p = next;
    seen[n + 1] = p.hcode;
  }
  line[n] = move();
}

int men_on_board(const position& p) {
  return p.pieces[0] + p.pieces[1] + p.plist[0][PAWN][0] + p.plist[1][PAWN][0];
}

// Learning form: writes the principal variation into the main table, so that the next iteration
// finds its moves as hash moves. Slot 0 of each position's bucket takes the position's key and
// the line's move, with a depth that no probe takes a score from; its bound type stays. Returns
// the number of moves made along the line and leaves the position it reached in *end.
int store_pv_line(const tree_search& t, position* end) {
  position cur = t.node[0].pos;
  int made = 0;
  for (int k = 0; k < MAX_PLY; k++) {
    const move m = t.pc[0][k];
    if (m.is_null()) break;
    hash_rec& e = hash_table[cur.hcode & (TAB_SIZE - 1)].e[0];
    e.key = cur.hcode;
    e.m = m;
    e.score = static_cast<int16_t>(HASH_MISS);
    e.depth = -2;
    e.id = static_cast<uint8_t>(t.h_id);
    e.mate_threat = 0;
    position after = cur;
    if (!after.exec_move(m, 0)) break;
    cur = after;
    made++;
  }
  *end = cur;
  return made;
}

}  // namespace

move tree_search::search(position p, int cs, int T, game_rec* g) {
  if (node[0].gr != g) link(g);
  root_half_move = T;
  root_wtm = p.wtm;
  log_search_start(p);

  start_depth = 1;
  nodes = evals = exten = qchecks = pawn_hash_hits = hash_hits = hash_moves = 0;
  qnodes = null_cuts = int_iter = egtb_probes = egtb_hits = fail_high = fail_high_first = 0;
  score_hash_hits = 0;
  h_id = next_hash_age(h_id);

  if constexpr (learning_form) {
    // Whether the opponent's last move is the one the last ponder search played for it.
    const bool pondered = ponder_done == 1 && p.last == ponder_move && pondered_tree == this &&
                          pondered_key == p.hcode;
    learning_before_search(this, p, pondered, g);
  }

  if (pondering) {
    if (g->book && pc[0][1].is_null())
      ponder_move = opening_book(p.hcode, p, g);
    else
      ponder_move = pc[0][1];
    // The predicted reply is kept from the last search; only a legal move of this position is
    // played, whatever position it was predicted for.
    if (!legal_in(p, ponder_move, this, &node[1].moves)) ponder_move = move();
    char san[16] = {};
    if (!ponder_move.is_null()) p.print_move(ponder_move, san, this);
    if (ponder_move.is_null() || !p.exec_move(ponder_move, 0)) {
      ponder_time = 0;
      return move();
    }
    root_wtm = p.wtm;
    if (post) {
      std::printf("Hint: %s\n", san);
      std::fflush(stdout);
    }
    if (write_out_wanted()) {
      char line[64];
      std::snprintf(line, sizeof line, "***** Ponder Move: %s *****\n", san);
      write_out(line);
    }
    if (T >= 1 && T <= MAX_GAME) g->hash_history[T - 1] = p.hcode;
    doublings = 0;
  }

  root_tb = men_on_board(p) > EGTB ? -1 : probe_tb(&p, 0);

  if (g->book && !pondering) {
    book_move = opening_book(p.hcode, p, g);
    if (!book_move.is_null()) {
      pc[0][0] = book_move;
      pc[0][1] = move();
      log_move_line("Book Move Found: %s\n", book_move, p, this);
      std::fflush(stdout);
      return book_move;
    }
    book_misses++;
    if (book_misses > 2) g->book = 0;
  }

  const bool ponder_hit = ponder_done == 1 && p.last == ponder_move && !pc[0][0].is_null() &&
                          pondered_tree == this && pondered_key == p.hcode &&
                          legal_in(p, pc[0][0], this, &node[1].moves);
  if (ponder_hit) {
    const int rest = ponder_target(cs, doublings, ponder_time);
    if (rest <= 0) {
      log_move_line("Guessed Last Move! Returning: %s\n", pc[0][0], p, this);
      std::fflush(stdout);
      // The ponder search searched this very position; its result, change_score included, is
      // this search's own, and the learners judge it here (they pass over ponder searches).
      if constexpr (learning_form) learning_after_search(this, g);
      return pc[0][0];
    }
    h_id -= 1;
    write_out("Guessed last move, but searching deeper...\n");
    std::fflush(stdout);
    limit = rest;
  } else {
    pc[0][0] = move();
    limit = cs;
  }

  start_depth = 1;
  node[0].pos = p;
  node[0].pos.hmove = move();
  node[0].mate_threat = 0;
  ponder_done = 0;
  ponder_time = 0;
  search_time_bounds(cs, g->timeleft[p.wtm], g->mttc, xboard, max_time, test_mode || analysis_mode,
                     &limit, &max_limit);
  start_time = GetTime();
  last_depth = 1;
  clear_for_search();
  if (write_out_wanted()) {
    char line[160];
    std::snprintf(line, sizeof line, "Target search time: %i, max %i, timeleft (%i %i)\n", limit,
                  max_limit, whole_centiseconds(g->timeleft[BLACK]),
                  whole_centiseconds(g->timeleft[WHITE]));
    write_out(line);
    std::snprintf(line, sizeof line, "Starting depth: %i\n", start_depth);
    write_out(line);
  }
  if (pondering) {
    pondered_tree = this;
    pondered_key = p.hcode;
  }

  // Without a legal move there is nothing to search: every pass would fail low for ever.
  const move fallback = first_legal_move(p, this, &node[1].moves);
  if (fallback.is_null()) {
    pc[0][0] = pc[0][1] = move();
    if (pondering) pondered_tree = nullptr;
    write_out("No legal move in the position\n");
    write_out("---------------------------------------------------------------\n");
    return move();
  }

  // The line of the last finished iteration, for completing the next one.
  move previous_line[MAX_PLY + 1];
  for (int k = 0; k <= MAX_PLY; k++) previous_line[k] = pc[0][k];
  const int depth_limit = search_depth_limit(max_depth);
  const int last_iteration = depth_limit + 1 < 127 ? depth_limit + 1 : 127;
  for (max_ply = start_depth; max_ply < last_iteration; max_ply++) {
    nodes++;
    int alpha = -MATE, beta = MATE;
    const int window = learning_form ? 25 : 15;
    if (max_ply > 3) {
      alpha = last_score - window;
      beta = last_score + window;
    }
    bool failed_high = false, failed_low = false;
    root_alpha = alpha;
    root_beta = beta;
    int best;
    // The learning form re-searches at most twice, at the same depth: the first failure opens
    // the failing side, the second the whole window; what that pass returns stands.
    for (int failures = 0; learning_form; failures++) {
      best = root_pass(root_alpha, root_beta, max_ply - 1);
      if (best == ABORT_SCORE) break;
      const bool low = best <= root_alpha && root_alpha > -MATE;
      const bool high = best >= root_beta && root_beta < MATE;
      if ((!low && !high) || failures == 2) break;
      if (failures == 1) {
        root_alpha = -MATE;
        root_beta = MATE;
      } else if (low) {
        root_beta = root_alpha + 1;
        root_alpha = -MATE;
      } else {
        root_alpha = root_beta - 1;
        root_beta = MATE;
      }
    }
    while (!learning_form) {
      best = root_pass(root_alpha, root_beta, failed_high ? max_ply - 2 : max_ply - 1);
      if (best == ABORT_SCORE) break;
      int new_alpha, new_beta;
      // A bound already at the mate limit cannot be widened: the pass then stands.
      if (best <= root_alpha && !failed_high && root_alpha > -MATE) {
        failed_low = true;
        failed_high = false;
        new_beta = root_alpha + 1;
        new_alpha = best + 2 * (root_alpha - last_score);
        if (new_alpha < -MATE) new_alpha = -MATE;
      } else if (best >= root_beta && !failed_low && root_beta < MATE) {
        failed_high = true;
        failed_low = false;
        new_alpha = root_beta - 1;
        new_beta = best + 2 * (root_beta - last_score);
        if (new_beta > MATE) new_beta = MATE;
      } else {
        break;
      }
      const int low_floor = last_score - 500 > -5000 ? last_score - 500 : -5000;
      const int high_ceiling = last_score + 500 < 5000 ? last_score + 500 : 5000;
      if (new_alpha < low_floor) new_alpha = -MATE;
      if (new_beta > high_ceiling) new_beta = MATE;
      root_alpha = new_alpha;
      root_beta = new_beta;
    }

    if (!pc[0][0].is_null()) {
      complete_line(this, previous_line, max_ply);
      for (int k = 0; k <= MAX_PLY; k++) {
        previous_line[k] = pc[0][k];
        if (pc[0][k].is_null()) break;
      }
    }
    node[0].pos.hmove = pc[0][0];
    if (best != ABORT_SCORE && post) {
      search_display(best);
      shown_depth = max_ply;
    }
    if constexpr (learning_form) {
      if (best != ABORT_SCORE && !pc[0][0].is_null()) {
        position leaf;
        if (store_pv_line(*this, &leaf) >= 3) learning_sample(this, leaf, best, g);
      }
    }
    if (inter(this)) break;
    if (best == ABORT_SCORE) break;
    last_score = best;
    last_depth = max_ply;
    const int mate_bound = learning_form ? MATE_THRESHOLD : 9999000;
    if (std::abs(best) > mate_bound && max_ply > 2) break;
  }

  int elapsed = GetTime() - start_time;
  if (elapsed == 0) elapsed = 1;
  if (pondering) {
    ponder_done = 1;
    ponder_time = elapsed;
  }
  if (fail_high == 0) fail_high = 1;
  search_statistics(this, elapsed);

  // A search that ends without a best move still plays: the first legal move.
  if (pc[0][0].is_null() && !pondering) pc[0][0] = fallback;

  if (write_out_wanted()) {
    char line[128];
    if (pondering) {
      std::snprintf(line, sizeof line,
                    "***** Pondering ended ***** Time: %i, Time required doublings: %i\n",
                    ponder_time, doublings);
      write_out(line);
    } else {
      log_move_line("Return move from search: %s\n", pc[0][0], p, this);
    }
    write_out("---------------------------------------------------------------\n");
  }
  if constexpr (learning_form) learning_after_search(this, g);
  return pc[0][0];
}

int tree_search::root_pass(int alpha, int beta, int depth) {
  search_node& root = node[0];
  search_node& child = node[1];
  position& rp = root.pos;
  game_rec* g = root.gr;
  nodes++;
  int best = -MATE;

  if (rp.hmove.is_null()) {
    const uint64_t key = alpha != beta - 1 ? rp.hcode ^ PV_KEY_MASK : rp.hcode;
    int type = 4, entry_depth = -2, threat = 0;
    get_hash(&key, &type, &entry_depth, &threat, &rp.hmove);
  }
  rp.rmove = move();
  rp.cmove = move();
  rp.allmoves(&root.moves, this);
  move_list& list = root.moves;

  const int skill = g->skill;
  int a = alpha;
  int searched = 0;
  for (int i = 0; i < list.count && best < beta; i++) {
    select_move(list, i);
    const move m = list.mv[i].m;
    const int order = list.mv[i].score;
    const bool first = searched == 0;

    if (skill < 50 && !first && int(((m.from + m.to) ^ rp.hcode) & 63) > skill &&
        ((m.from ^ m.to ^ rp.hcode) & 3) == 3)
      continue;
    child.pos = rp;
    if (!child.pos.exec_move(m, 0)) continue;

    int e = 0;
    if (depth <= 2) {
      if (child.pos.check && order >= SEARCH_QUIET_LIMIT) {
        e = 1;
        exten++;
      }
    } else if (depth >= 5 && !rp.check && best > last_score - NO_ROOT_LMR_SCORE && !first &&
               !child.pos.check && order < SEARCH_QUIET_LIMIT && best >= -(MATE_THRESHOLD - 1)) {
      const int r = -child.pvs(-a - 1, -a, depth - depth / 2 - 1);
      if (r == -ABORT_SCORE) return ABORT_SCORE;
      if (r <= a) {
        e = -1;
        if (order < -10 * depth * depth) {
          if (depth / 2 <= 3) continue;
          e = -3;
        }
      }
    }

    // In a won tablebase position, a move into a win that comes no nearer to the mate than the
    // root's own is set aside at the bound: only the moves that shorten the win can raise it.
    tb_hit = 0;
    bool set_aside = false;
    const auto unless_no_nearer_win = [&](int s) {
      if (s <= MATE_THRESHOLD || !tb_hit || s > root_tb) return s;
      set_aside = true;
      return a;
    };
    const int n = depth + e;
    int score;
    if (n <= 0) {
      // The quiescence search knows neither the tablebases nor stalemate: where the root is in
      // the tables, a move at the horizon takes the value of the position it leads to.
      const int v = root_tb == -1 ? -1 : probe_tables(*this, &child.pos, 1);
      score = unless_no_nearer_win(v != -1 ? -v : -child.qsearch(-beta, -a, 0));
    } else if (first) {
      score = unless_no_nearer_win(-child.pvs(-beta, -a, n - 1));
      if (score == -ABORT_SCORE) return ABORT_SCORE;
    } else {
      score = unless_no_nearer_win(-child.pvs(-a - 1, -a, n - 1));
      if (score == -ABORT_SCORE) return ABORT_SCORE;
      if (a < score && score <= MATE_THRESHOLD - 1) {
        score = -child.pvs(-beta, -a, depth + (e > 0 ? e : 0) - 1);
        if (score == -ABORT_SCORE) return ABORT_SCORE;
      }
    }
    if (score == -ABORT_SCORE) return ABORT_SCORE;

    // The learning form tests the first move for more time whatever it scored, and gives the
    // pass up at once when it fails low. A move set aside as no nearer win has not failed low:
    // the pass goes on to the moves that bring the mate nearer.
    if (first && (learning_form || score <= a)) extend_search_time(this, score);
    if constexpr (learning_form) {
      if (first && score <= a && !set_aside) {
        fail_state = -1;
        if (post) search_display(score);
        log_search(score);
        fail_state = 0;
        return score;
      }
    }

    if (score > best) best = score;
    if (score > a) {
      rp.hmove = m;
      const bool cut = score >= beta;
      if (cut) {
        fail_high++;
        if (i == 0) fail_high_first++;
        fail_state = 1;
        pc[0][0] = m;
        pc[0][1] = move();
      } else {
        pc[0][0] = m;
        int j = 1;
        for (; j < MAX_PLY; j++) {
          if (pc[1][j].is_null()) break;
          pc[0][j] = pc[1][j];
        }
        pc[0][j] = move();
      }
      change_score = score;
      change_depth = max_ply;
      if (post && (learning_form || !(first && cut))) search_display(score);
      log_search(score);
      fail_state = 0;
      a = score;
    }
    searched++;
  }

  if (alpha != beta - 1) {
    const uint64_t masked = rp.hcode ^ PV_KEY_MASK;
    put_hash(&masked, best, alpha, beta, depth, rp.hmove, root.mate_threat, h_id);
  }
  put_hash(&rp.hcode, best, alpha, beta, depth, rp.hmove, root.mate_threat, h_id);
  return best;
}
