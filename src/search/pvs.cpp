// Principal-variation search of one node below the root: draw tests, transposition table,
// tablebases, null move with margin pruning and verification, internal iterative deepening,
// ordering help (hash move, reply, cmove, killers, history), extensions, late-move reductions
// and the late-move cut.
#include "search/search.h"

#include "control/game_rec.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/tb_probe.h"

// Searches one node by negamax: the node copies its position into next, makes a move there and
// negates the child's score. Control passes from cheap exits (draws, table, tablebases) through
// the null move to the move loop, and drops into qsearch when depth runs out. Nodes share the
// tree's counters, killers, history, replies and pc lines, and the game's key history. The null
// move, verification and internal deepening also work in next, so the loop refills it before every
// move. ABORT_SCORE is tested after each pvs call and returned unchanged before anything is
// stored, so an interrupted node leaves no table entry.
const float abort_search_fraction[7] = {0.0f, 0.128f, 0.406f, 0.625f, 0.717f, 0.808f, 0.9f};

namespace {

// A side with no pawn, rook or queen and at most a king and two minor pieces, unless they are
// a bishop and one more piece, cannot force mate.
inline bool cannot_win(const position& p, int side) {
  if (p.plist[side][PAWN][0] || p.plist[side][ROOK][0] || p.plist[side][QUEEN][0]) return false;
  // pieces counts the king but not the pawns, so 3 means a king and two pieces: king and two
  // knights cannot win here, king, bishop and knight can.
  if (p.pieces[side] > 3) return false;
  return !(p.plist[side][BISHOP][0] && p.pieces[side] == 3);
}

inline bool is_capture(move m) { return (m.type & MOVE_CAPTURE) != 0; }

}  // namespace

int search_node::pvs(int alpha, int beta, int depth) {
  tree_search& t = *ts;
  position& p = pos;
  t.nodes++;
  // Must be cleared here: the node object is reused, and get_hash leaves the flag alone on a miss.
  mate_threat = 0;
  t.pc[ply][ply] = move();
  if (front_end_poll_due(t) && (t.max_ply > 3 || t.pondering) && search_must_stop(&t))
    return ABORT_SCORE;

  // The key history holds the game before the root and the current line below it.
  const int k = t.root_half_move + ply - 1;
  // The root's key sits at root_half_move - 1, so a node at ply 1 writes the slot just after it.
  if (k >= 0 && k < MAX_GAME) gr->hash_history[k] = p.hcode;

  // False after a null move and in the verification and internal deepening searches, which clear
  // last. Such nodes skip the draw tests and tablebases and never try a null move of their own.
  const bool played = !p.last.is_null();
  const bool open = beta != alpha + 1;

  if (played) {
    if (p.fifty > 99) return 0;
    // Back over the half-moves since the last capture or pawn move, but not before the set-up:
    // a set-up may carry a clock of its own, and the keys before it belong to no game.
    int seen = 0;
    // Only keys with the same side to move can match, hence steps of two: with k = 40 and fifty =
    // 6 the scan reads 38, 36 and 34.
    int lowest = k - p.fifty > 0 ? k - p.fifty : 0;
    if (lowest < gr->reset_half_move - 1) lowest = gr->reset_half_move - 1;
    for (int i = k - 2; i >= lowest; i -= 2) {
      if (i >= MAX_GAME || gr->hash_history[i] != p.hcode) continue;
      // One earlier occurrence at the root or below it is enough for a draw; positions from the
      // game before the root must have occurred twice.
      if (i >= t.root_half_move - 1) return 0;
      if (++seen >= 2) return 0;
    }
    // If White cannot win, White's score cannot exceed 0. With White to move and alpha above 0
    // that fails low; with Black to move and beta below 0 it fails high. Either way 0 settles the
    // node.
    if (((alpha > 0 && p.wtm == WHITE) || (beta < 0 && p.wtm == BLACK)) && cannot_win(p, WHITE))
      return 0;
    if (((alpha > 0 && p.wtm == BLACK) || (beta < 0 && p.wtm == WHITE)) && cannot_win(p, BLACK))
      return 0;
  }

  // Transposition table. Open-window nodes keep entries of their own under a masked key.
  int htype = 4, hdepth = -2;
  int hs = HASH_MISS;
  bool null_ok = true;
  bool use_entry = true;
  if (!open || !played) {
    hs = get_hash(&p.hcode, &htype, &hdepth, &mate_threat, &p.hmove);
  } else {
    const uint64_t masked = p.hcode ^ PV_KEY_MASK;
    hs = get_hash(&masked, &htype, &hdepth, &mate_threat, &p.hmove);
    if (hs == HASH_MISS || hdepth < depth - 3) {
      // The plain entry supplies only a move and the threat flag here. use_entry goes false so
      // that its score cannot cut an open-window node short.
      hs = get_hash(&p.hcode, &htype, &hdepth, &mate_threat, &p.hmove);
      if (hs != HASH_MISS && hdepth < depth - 3) p.hmove = move();
      use_entry = false;
    }
  }
  if (use_entry) {
    if (hs != HASH_MISS) {
      if (hdepth >= depth) {
        // A bound cuts only on the side it proves. With a window of 20 to 21, an upper bound of 15
        // returns 20, but a lower bound of 15 decides nothing.
        if ((htype == HASH_EXACT || htype == HASH_UPPER) && hs <= alpha) {
          t.hash_hits++;
          return alpha;
        }
        if (hs >= beta && (htype == HASH_LOWER || htype == HASH_EXACT)) {
          t.hash_hits++;
          return beta;
        }
        if (htype == HASH_EXACT) {
          t.hash_hits++;
          t.pc[ply][ply] = p.hmove;
          t.pc[ply][ply + 1] = move();
          return hs;
        }
      }
      // An entry at most three plies too shallow that already puts the score below beta makes a
      // null-move cut unlikely, so none is tried. Otherwise the stored threat flag decides.
      const int shallow = depth - 3 > 0 ? depth - 3 : 0;
      if (hdepth >= shallow && (htype == HASH_EXACT || htype == HASH_UPPER) && hs < beta)
        null_ok = false;
      else
        null_ok = mate_threat == 0;
    }
    // A move from a much shallower entry is dropped so that internal deepening can find a better
    // one. At depth 1 the limit is -2, so any stored move stays.
    if (hdepth < depth - 3) p.hmove = move();
  }

  if (played) {
    const int men = p.pieces[0] + p.pieces[1] + p.plist[0][PAWN][0] + p.plist[1][PAWN][0];
    if (men == 2) return 0;
    if (men <= EGTB) {
      const int v = probe_tables(t, &p, ply);
      if (v != -1) return v;
    }
  }

  // Null move, with margin pruning near the leaves and a verification search.
  if (NULL_MOVE && !open && (depth >= 2 || p.material > beta) && null_ok && !p.check &&
      ply <= 196 && p.pieces[p.wtm] >= 2 && played) {
    const int e = node_eval(p, alpha, beta, gr);
    p.eval = e;
    t.evals++;
    if (depth <= 3) {
      // Taking the lower of the two means that material and evaluation must both clear beta by the
      // margin.
      const int floor = p.material < e ? p.material : e;
      if (beta + prune_score[depth] < floor) return beta;
    }
    if (e > beta) {
      position& n = next->pos;
      n = p;
      n.wtm ^= 1;
      // The key must be updated before n.ep is cleared below, because the old en passant square is
      // needed to remove its part.
      n.hcode ^= side_flip_key() ^ ep_key(n.ep) ^ ep_key(0);
      n.turn_material();
      n.eval = -n.eval;
      n.last = move();
      n.ep = 0;
      n.fifty = 0;
      int r = 3;
      // Keeps r below depth, so that the reply gets a pvs node at depth 0 instead of going
      // straight to qsearch.
      if ((depth == 2 || depth == 3) && beta > p.material) r = depth - 1;
      if (depth >= 6 && e > beta + 400)
        r = 5;
      else if (depth >= 5 && e > beta + 100)
        r = 4;
      int score;
      if (r >= depth) {
        score = -next->qsearch(-beta, 1 - beta, 0);
      } else {
        score = -next->pvs(-beta, 1 - beta, depth - r - 1);
        if (score == -ABORT_SCORE) return ABORT_SCORE;
      }
      if (score >= beta) {
        // A cut-off is verified only when the side has at most a king and two pieces and the score
        // beats the evaluation by VERIFY_MARGIN. The verification searches the same position with
        // the same side to move, r plies shallower.
        if (r >= depth || score < e + VERIFY_MARGIN || p.pieces[p.wtm] > 3) {
          t.null_cuts++;
          return beta;
        }
        next->pos = p;
        next->pos.last = move();
        const int v = next->pvs(alpha, beta, depth - r);
        if (v == ABORT_SCORE) return ABORT_SCORE;
        if (v >= beta) {
          t.null_cuts++;
          return beta;
        }
        score = v;
      }
      // Passing loses to a mate or a tablebase win. The flag extends moves below and is stored
      // with the entry.
      if (score <= -MATE_THRESHOLD && beta > -MATE_THRESHOLD) mate_threat = 1;
    }
  } else {
    p.eval = 0;
  }

  // Internal iterative deepening finds a first move where the table has none.
  if (!p.hmove.is_null()) {
    t.hash_moves++;
  } else if (depth >= 3) {
    t.int_iter++;
    next->pos = p;
    next->pos.last = move();
    const int v = next->pvs(alpha, beta, depth - 3);
    if (v == ABORT_SCORE) return ABORT_SCORE;
    // next searched this same position, so its best move is valid here. A fail-low names no useful
    // move and is ignored.
    if (v > alpha) p.hmove = next->pos.hmove;
  }

  // Reply and cmove hints.
  p.rmove = move();
  p.cmove = move();
  uint64_t ckey = 0;
  cmove_bucket* cb = nullptr;
  if (played) {
    p.rmove = t.reply[p.last.from][p.last.to];
    // Index of the key two half-moves back. Its XOR with the present key leaves what the last two
    // moves changed, so the hint is tied to that pair of moves; neither may be a null move.
    const int back = t.root_half_move + ply - 3;
    // The learning form keeps no cmove table: neither probed here nor stored at a cut-off.
    if (!learning_form && prev != nullptr && !prev->pos.last.is_null() &&
        t.root_half_move + ply > 2 && back < MAX_GAME) {
      ckey = gr->hash_history[back] ^ p.hcode;
      cb = &cmove_table[ckey & (CMOVE_SIZE - 1)];
      if (cb->e[0].key == ckey && cb->e[0].depth >= depth - 3)
        p.cmove = cb->e[0].m;
      else if (cb->e[1].key == ckey && cb->e[1].depth >= depth - 3)
        p.cmove = cb->e[1].m;
    }
  }

  int best = ply - MATE;
  p.allmoves(&moves, &t);
  // At depth 10 a null-window node reduces by 3, or by 7 for moves with history below -1000; an
  // open node reduces by 1 or 3.
  const int base = open ? -1 : -(depth / 5) - 1;
  const int deep = open ? -3 : -2 * (depth / 5) - 3;
  const int history_threshold = -10 * depth * depth;
  const int skill = gr->skill;
  const int us = p.wtm;

  bool first = true;
  int a = alpha;
  for (int i = 0; i < moves.count && best < beta; i++) {
    select_move(moves, i);
    const move m = moves.mv[i].m;
    const int order = moves.mv[i].score;

    // The choice depends only on the move and the position's key, so a re-search skips the same
    // moves. The first legal move is never skipped.
    if (!first && skill <= 49 && int(((m.from + m.to) ^ p.hcode) & 63) > skill &&
        ((m.from ^ m.to ^ p.hcode) & 3) == 3) {
      first = false;
      continue;
    }
    next->pos = p;
    // An illegal move leaves first set, which is how the end of the loop recognises mate and
    // stalemate.
    if (!next->pos.exec_move(m, ply)) continue;
    prefetch_hash(next->pos.hcode);
    prefetch_score(next->pos.hcode);
    const bool gives_check = next->pos.check != 0;

    int x = 0;
    if (depth + ply > 196) {
      x = 0;
    } else if (p.check && moves.count == 1) {
      // The order of the branches matters: a single generated evasion is extended at any depth,
      // but the next branch denies null-window nodes at depth 3 or more all the later extensions.
      x = 1;
    } else if (!open && depth >= 3) {
      x = 0;
    } else if (gives_check && (depth <= 0 || (p.material <= 599 && order >= SEARCH_QUIET_LIMIT))) {
      x = 1;
    } else if (p.pieces[us ^ 1] <= 5 && (m.type & MOVE_PAWN) && (m.to < 16 || m.to >= 48)) {
      x = 1;
    } else if (mate_threat) {
      x = 1;
    }
    if (x) t.exten++;

    int score;
    bool may_research = false;
    if (x != 0 || first || p.check || gives_check || order >= SEARCH_QUIET_LIMIT ||
        best < -(MATE_THRESHOLD - 1)) {
      const int d = depth + x;
      if (d <= 0) {
        score = -next->qsearch(-beta, -a, 0);
      } else if (first) {
        score = -next->pvs(-beta, -a, d - 1);
      } else {
        score = -next->pvs(-a - 1, -a, d - 1);
        may_research = true;
      }
    } else {
      // With 40 moves at depth 1 the limit is 5.12, so the cut comes at i = 6. In a null window a
      // still equals alpha, so the entry is stored as an upper bound without a move.
      if (!open && depth <= 6 && float(i) > float(moves.count) * abort_search_fraction[depth]) {
        t.nodes++;
        put_hash(&p.hcode, a, alpha, beta, depth, p.hmove, mate_threat, t.h_id);
        return a;
      }
      if (depth == 0) {
        score = -next->qsearch(-beta, -a, 0);
      } else {
        x = order < history_threshold ? deep : base;
        const int d = depth + x;
        if (d <= 0) {
          // The continue below bypasses the end of the loop, so first must be cleared here.
          first = false;
          score = -next->qsearch(-a - 1, -a, 0);
          if (score <= a) continue;
          x = 0;
          score = -next->pvs(-a - 1, -a, depth - 1);
        } else {
          score = -next->pvs(-a - 1, -a, d - 1);
        }
        may_research = true;
      }
    }
    if (score == -ABORT_SCORE) return ABORT_SCORE;
    if (may_research && a < score && score < MATE_THRESHOLD) {
      // The re-search drops any reduction but keeps an extension; the history updates below then
      // use this depth too.
      if (x < 0) x = 0;
      score = -next->pvs(-beta, -a, depth + x - 1);
      if (score == -ABORT_SCORE) return ABORT_SCORE;
    }

    if (score > best) best = score;
    if (score > a) {
      p.hmove = m;
      if (score < beta) {
        pc_update(m);
        a = score;
      } else {
        t.fail_high++;
        if (i == 0) t.fail_high_first++;
        if (cb != nullptr && !p.check && !(is_capture(m) && order >= SEARCH_CAPTURE_BAND)) {
          cmove_rec& e0 = cb->e[0];
          cmove_rec& e1 = cb->e[1];
          // Slot 0 keeps the deeper move of the current search and a shallower or equal one goes
          // to slot 1. Otherwise the old slot 0 moves down.
          if (e0.id == t.h_id && depth <= e0.depth) {
            e1.key = ckey;
            e1.m = m;
            e1.depth = int8_t(depth);
          } else {
            e1.key = e0.key;
            e1.m = e0.m;
            e1.depth = e0.depth;
            e0.key = ckey;
            e0.m = m;
            e0.depth = int8_t(depth);
            e0.id = uint8_t(t.h_id);
          }
        }
        if (!is_capture(m)) {
          if (played) t.reply[p.last.from][p.last.to] = m;
          const int h = depth + x;
          // A cut-off earns nine times what a failure costs: at h = 6, +324 against -36.
          if (h > 1 && t.history[m.from][m.to] <= 999999) t.history[m.from][m.to] += 9 * h * h;
          if (t.killer1[us] != m) {
            t.killer3[us] = t.killer2[us];
            t.killer2[us] = t.killer1[us];
            t.killer1[us] = m;
          }
        }
      }
    } else if (!is_capture(m)) {
      const int h = depth + x;
      if (h > 1 && t.history[m.from][m.to] >= -999999) t.history[m.from][m.to] -= h * h;
    }
    first = false;
  }

  if (first) {
    p.hmove = move();
    // No legal move was found: mate scores by distance, so ply 3 gives -9999997, and stalemate
    // scores 0.
    best = p.check ? ply - MATE : 0;
  }

  if (open && played) {
    // Stored under its own key so that later null-window results for this position do not replace
    // it.
    const uint64_t masked = p.hcode ^ PV_KEY_MASK;
    put_hash(&masked, best, alpha, beta, depth, p.hmove, mate_threat, t.h_id);
  }
  put_hash(&p.hcode, best, alpha, beta, depth, p.hmove, mate_threat, t.h_id);
  return best;
}
