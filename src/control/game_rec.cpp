// The one game record of the run, its start-up state, and taking back half-moves by replaying
// the game from its set-up position.
#include "control/game_rec.h"

#include "control/control.h"
#include "control/display.h"
#include "control/settings.h"

game_rec game;

game_rec::game_rec() {
  // The set-up below tests for check, so the attack tables must exist before main runs.
  gen_check_table();
  // The learning form's keys are made, not built in; the set-up below needs them.
  if constexpr (learning_form) start_code();

  book = 1;
  force = 0;
  mttc = 0;
  omttc = 0;
  inc = 0;
  base = 5.0f;
  timeleft[BLACK] = timeleft[WHITE] = 500.0f;
  book_learn_on = 0;
  skill = 100;

  ts.pondering = 0;
  ts.ponder_done = 0;
  ts.ponder_time = 0;
  ts.doublings = 0;
  ts.root_tb = -1;
  ts.last_depth = 1;
  ts.fail_state = 0;
  ts.analysis_mode = 0;
  ts.test_mode = 0;
  ts.book_misses = 0;
  ts.max_depth = 200;
  ts.max_time = 3600000;
  ts.h_id = 1;
  ts.tb_hit = 0;
  ts.link(this);

  setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
}

void give_side_to_move(position& p, int side, int ep) {
  p.ep = ep;
  p.wtm = side;
  p.gen_code();
  p.check = p.attacked(p.plist[side][KING][1], side ^ 1);
}

void give_up_castling(position& p) {
  p.castle = 0;
  for (int w = 0; w < 2; w++) p.castle_rook[w][BLACK] = p.castle_rook[w][WHITE] = NO_CASTLE_ROOK;
  p.gen_code();
}

int fit_recorded_move(position& p, move m) {
  if (legal_move(p, m)) return 1;
  if (m.is_null()) return 0;
  // The switch dropped the en-passant square, which only the side that was to move could use.
  position switched = p;
  give_side_to_move(switched, p.wtm ^ 1, 0);
  const char* why = nullptr;
  if (!position_fits_side_to_move(switched, &why) || !legal_move(switched, m)) return 0;
  p = switched;
  return 2;
}

int takeback(int n) {
  game_rec& g = game;
  // Never replay from before the set-up: the histories hold nothing for those half-moves.
  const int available = g.half_move - g.reset_half_move;
  if (n > available) n = available;
  if (n <= 0) return 0;

  g.learn_count = 0;
  g.learn_won = 0;
  g.clear_result();
  g.forget_predictions();

  if (g.pos.wtm == BLACK) g.p_side = 0;
  if (g.p_side == 0 && n == 1) g.p_side = 1;
  g.pos = g.reset_pos;

  // The board display names the last move from last_pos, so it follows the replay: it is the
  // position before the last move replayed.
  g.last_pos = g.pos;
  const int end = g.half_move - n;  // the half-move to be played after the takeback
  bool whole = true;
  for (int k = g.reset_half_move; k < end && k <= MAX_GAME; k++) {
    const move m = g.move_history[k - 1];
    position before = g.pos;
    if (!fit_recorded_move(before, m)) {
      whole = false;
      break;
    }
    position next = before;
    next.exec_move(m, 0);
    g.last_pos = before;
    g.pos = next;
  }
  // A side switch right before the first move taken back stays: the move belongs to the side
  // that is to move again.
  if (whole && end >= 1 && end <= MAX_GAME) fit_recorded_move(g.pos, g.move_history[end - 1]);

  if (!xboard) drawboard();
  g.half_move = end;
  // The searches and replies of the half-moves taken back leave no sample behind.
  g.td.forget_from(g.half_move);
  g.pos.allmoves(&g.movelist, &g.ts);
  return n;
}
