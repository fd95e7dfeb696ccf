// Quiescence search: captures (and, near the horizon, checking moves) until the position is
// quiet, scored by the static evaluation where the side to move stands pat.
#include "search/search.h"

#include "control/game_rec.h"
#include "eval/eval.h"
#include "search/hash.h"

// Plays out captures, some checks and all check evasions once depth is used up, with the same
// copy, move and negate recursion as pvs. Only the entry call (qply 0) probes and stores in the
// table, at depth -1. No stop test runs here, so a call finishes once begun. pc_update builds the
// best line by putting the move in front of the child's row up to its null end, so it must run
// before a sibling overwrites that row.
void search_node::pc_update(move m) {
  move* row = ts->pc[ply];
  const move* below = ts->pc[ply + 1];
  row[ply] = m;
  int j = ply + 1;
  for (; j < MAX_PLY; j++) {
    if (below[j].is_null()) break;
    row[j] = below[j];
  }
  row[j] = move();
}

int search_node::qsearch(int alpha, int beta, int qply) {
  tree_search& t = *ts;
  position& p = pos;
  t.nodes++;
  t.qnodes++;
  t.pc[ply][ply] = move();
  p.hmove = move();

  if (ply > 197) return node_eval(p, alpha, beta, gr);

  if (qply == 0) {
    int type = 4, depth = -2, threat = 0;
    const int hs = get_hash(&p.hcode, &type, &depth, &threat, &p.hmove);
    // Depth -1 admits this search's own entries and shuts out those at -2, which carry no usable
    // score.
    if (hs != HASH_MISS && depth >= -1) {
      if ((type == HASH_EXACT || type == HASH_UPPER) && hs <= alpha) {
        t.hash_hits++;
        return alpha;
      }
      if (hs >= beta && (type == HASH_LOWER || type == HASH_EXACT)) {
        t.hash_hits++;
        return beta;
      }
      if (type == HASH_EXACT) {
        t.hash_hits++;
        t.pc[ply][ply] = p.hmove;
        t.pc[ply][ply + 1] = move();
        return hs;
      }
    }
  }

  int best;
  int a;
  if (!p.check) {
    int s;
    if (p.last.is_null()) {
      s = p.eval;  // inherited, negated, from the parent of a null move
    } else {
      s = node_eval(p, alpha, beta, gr);
      p.eval = s;
      t.evals++;
    }
    if (s >= beta) {
      if (qply == 0) put_hash(&p.hcode, s, alpha, beta, -1, move(), 0, t.h_id);
      return s;
    }
    best = s;
    // The shortfall to alpha less 50: with s = 100 and alpha = 400 the generators get 250.
    const int delta = (s < alpha && alpha <= MATE_THRESHOLD - 1) ? alpha - s - 50 : -50;
    a = alpha > s ? alpha : s;
    const bool checks_at_horizon = qply == 0 && p.king_attack[p.wtm] >= 1 && a - s < NO_QCHECKS;
    // Up to qply 2, checks also continue after a reply that was the only move generated out of
    // check.
    const bool after_single_reply = qply <= 2 && prev != nullptr && prev->pos.check &&
                                    prev->moves.count == 1;
    if (checks_at_horizon || after_single_reply) {
      t.qchecks++;
      p.cc_moves(&moves, delta);
    } else {
      p.captures(&moves, delta);
    }
  } else {
    // There is no standing pat in check: without a legal evasion the mate score stands.
    best = ply - MATE;
    a = alpha;
    p.rmove = move();
    p.cmove = move();
    p.allmoves(&moves, &t);
  }

  for (int i = 0; i < moves.count && best < beta; i++) {
    select_move(moves, i);
    const move m = moves.mv[i].m;
    next->pos = p;
    if (!next->pos.exec_move(m, ply)) continue;
    if (!next->pos.check) prefetch_score(next->pos.hcode);
    const int v = -next->qsearch(-beta, -a, qply + 1);
    if (v > a) {
      pc_update(m);
      a = v;
    }
    if (v > best) {
      best = v;
      p.hmove = m;
    }
  }

  // Uses the original alpha, not the raised a, so that the bound type comes out right.
  if (qply == 0) put_hash(&p.hcode, best, alpha, beta, -1, p.hmove, 0, t.h_id);
  return best;
}
