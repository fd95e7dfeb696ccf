#include "gui/board_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "gui/menus.h"
#include "gui/piece_images.h"
#include "search/search.h"

int busy = 0;
int autoplay = 0;
int abortflag = 0;
int dragx = 0, dragy = 0, deltax = 0, deltay = 0;
int window_up = 0;
Board* board = nullptr;
Fl_Bitmap* bm[216];

namespace {

// Bumped whenever the game is changed under a running ponder search, so that the search's
// result is not kept for a position it was not made for.
int ponder_epoch = 0;

// Mouse presses seen by the toolkit in any window, the open menus' included.
unsigned long presses = 0;

int count_presses(int event, Fl_Window* window) {
  if (event == FL_PUSH) presses++;
  return Fl::handle_(event, window);
}

}  // namespace

void watch_presses() { Fl::event_dispatch(count_presses); }

// The toolkit's pop-up menu takes the release of a button that was already down when it opened
// as a choice of the item under the pointer. A menu popped up by a press (the busy menu at the
// pointer while the engine searches, the other menus under the second and third buttons), or by
// a key while a button holds a piece, would then run whatever item a drag ended on: a piece
// dragged one square down while the engine thought chose Quit, and the game was gone. So a
// menu that opens while a button is down counts only an item that a press inside it chose: the
// release of the button already down closes it without a choice (a click without moving leaves
// it open for one). A menu that opens with no button down (the space bar, a shortcut, a click's
// item) chooses as ever, by a click or by the keys.
const Fl_Menu_Item* pop_up_menu(const Fl_Menu_Item* items, int x, int y) {
  const bool button_down = Fl::event_buttons() != 0;
  const unsigned long presses_before = presses;
  const Fl_Menu_Item* m = items->popup(x, y);
  if (m && button_down && presses == presses_before) return nullptr;
  return m;
}

void make_bitmaps() {
  for (int row = 0; row < 9; row++)
    for (int i = 0; i < 24; i++)
      bm[row * 24 + i] = new Fl_Bitmap(builtInBits[row].bits[i], builtInBits[row].size,
                                       builtInBits[row].size);
}

void clear_ponder_state() {
  game.ts.ponder_done = 0;
  game.ts.ponder_move = move();
  if (board) board->pending_move = 0;
  ponder_epoch++;
}

Board::Board(int w, int h) : Fl_Double_Window(w, h) { color(FL_DARK2); }

void Board::set_title(const std::string& title) { copy_label(title.c_str()); }

void Board::set_title(title_kind kind) { set_title(game_title(game, kind)); }

void Board::draw_piece(int square, int x, int y) {
  const int code = game.pos.sq[square];
  if (code == EMPTY || !fl_not_clipped(x, y, ISIZE, ISIZE)) return;
  const int p = piece_type(code) - 1;
  const int b = SZ * 24 + (piece_colour(code) == WHITE ? 12 : 0);
  fl_color(FL_WHITE);
  bm[b + p]->draw(x, y);
  fl_color(FL_BLACK);
  bm[b + 6 + p]->draw(x, y);
}

void Board::draw() {
  fl_draw_box(box() ? box() : FL_FLAT_BOX, 0, 0, w(), h(), color());
  fl_color(FL_LIGHT1);
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 8; j++)
      if ((i + j) % 2 == 0)
        fl_rectf(i * BOXSIZE + BORDER, j * BOXSIZE + BORDER, BOXSIZE - BORDER, BOXSIZE - BORDER);
  fl_color(FL_DARK3);
  for (int i = 0; i <= 8; i++) {
    fl_rectf(i * BOXSIZE, 0, BORDER, h());
    fl_rectf(0, i * BOXSIZE, w(), BORDER);
  }
  for (int s = 0; s < 64; s++)
    if (s != drag_square) draw_piece(s, squarex(s, flipped), squarey(s, flipped));
  if (drag_square >= 0 && drag_square < 64) draw_piece(drag_square, drag_x, drag_y);
}

void Board::drag_piece(int square, int x, int y) {
  drag_square = square;
  drag_x = x;
  drag_y = y;
  damage(FL_DAMAGE_ALL, dragx, dragy, ISIZE, ISIZE);
  damage(FL_DAMAGE_ALL, x, y, ISIZE, ISIZE);
  dragx = x;
  dragy = y;
}

int Board::drop_piece(int square) {
  const std::string text = drop_move_text(drag_square, square);
  game.best = game.pos.parse_move(text.c_str(), &game.ts);
  if (!game.best || game.game_over) {
    drag_square = -1;
    redraw();
    Fl::flush();
    return 0;
  }
  game.p_side = game.pos.wtm;
  if (make_move()) game.half_move++;
  game.pos.allmoves(&game.movelist, &game.ts);
  drag_square = -1;
  redraw();
  Fl::flush();
  if (game.game_over) set_title(TITLE_GAME_OVER);
  return 1;
}

// A command given while the button holds a piece (a key, a menu) ends the drag without a move:
// the command may play, take back or replace the moves of the board the piece was taken from, or
// run the engine, whose search takes the release. The piece is drawn on its square again, and
// the release that follows makes no move.
void Board::end_drag() {
  if (drag_square < 0 && !grabbed_) return;
  grabbed_ = 0;
  drag_square = -1;
  redraw();
}

int Board::popup_menu(const Fl_Menu_Item* items, int x, int y) {
  end_drag();
  sync_menu_marks();
  const Fl_Menu_Item* m = pop_up_menu(items, x, y);
  if (!m) return 0;
  m->do_callback(this, const_cast<Fl_Menu_Item*>(m));
  return 1;
}

int Board::run_shortcut(const Fl_Menu_Item* items) {
  const Fl_Menu_Item* m = items->test_shortcut();
  if (m) {
    end_drag();
    m->do_callback(this, const_cast<Fl_Menu_Item*>(m));
    return 1;
  }
  if (Fl::event_key() == ' ') {
    popup_menu(items, ISIZE, ISIZE);
    return 1;
  }
  return 0;
}

int Board::handle(int event) {
  if (busy) {
    if (event == FL_PUSH) {
      popup_menu(busymenu, Fl::event_x(), Fl::event_y());
      return 1;
    }
    if (event == FL_SHORTCUT) return run_shortcut(busymenu);
    return 0;
  }
  const Fl_Menu_Item* items = game.ts.pondering ? pondermenu : menu;
  switch (event) {
    case FL_PUSH: {
      grabbed_ = 0;
      if (Fl::event_button() != FL_LEFT_MOUSE && popup_menu(items, ISIZE, ISIZE)) return 1;
      // A move made while the engine pondered waits for the engine's reply, which comes when
      // the ponder search sees the stop at its next poll: no piece is taken up before it, or the
      // human could play the engine's move, and the engine would then play the human's side.
      if (game.game_over || pending_move) return 0;
      const int s = grab_square(game.pos, Fl::event_x(), Fl::event_y(), flipped);
      if (s < 0) return 0;
      deltax = Fl::event_x() - squarex(s, flipped);
      deltay = Fl::event_y() - squarey(s, flipped);
      grabbed_ = 1;
      drag_piece(s, squarex(s, flipped), squarey(s, flipped));
      return 1;
    }
    case FL_DRAG:
      if (grabbed_ && !game.game_over)
        drag_piece(drag_square, Fl::event_x() - deltax, Fl::event_y() - deltay);
      return 1;
    case FL_RELEASE: {
      // A release always ends the drag; only a press that grabbed a piece can make a move.
      const int was_grabbed = grabbed_;
      grabbed_ = 0;
      int moved = 0;
      if (was_grabbed && drag_square >= 0 && !game.game_over) {
        const int s = square_at(Fl::event_x(), Fl::event_y(), flipped);
        if (s >= 0) moved = drop_piece(s);
      }
      drag_square = -1;
      redraw();
      if (moved) {
        if (game.ts.pondering) {
          pending_move = 1;
          abortflag = 1;
        } else {
          computer_move();
        }
      }
      return 1;
    }
    case FL_SHORTCUT: return run_shortcut(items);
    default: return 0;
  }
}

void Board::computer_move() {
  if (game.ts.pondering) {
    pending_move = 1;
    abortflag = 1;
    write_out("Ponder Error in FLTK GUI!\n");
    return;
  }
  if (game.game_over) return;
  for (;;) {
    // While the engine searches its move, the handler passes over drags and releases: a piece
    // still held is let go first, or it would stay drawn where the search found it, on no square
    // of the game.
    end_drag();
    abortflag = 0;
    pending_move = 0;
    cursor(FL_CURSOR_WAIT, FL_BLACK, FL_WHITE);
    Fl::flush();

    busy = 1;
    write_out("Thinking ...\n");
    set_title(TITLE_THINKING);
    game.p_side = game.pos.wtm ^ 1;
    const int played = make_move();
    if (logging) logfile.flush();
    set_title(TITLE_NORMAL);
    redraw();
    set_title(title_after_move(game, autoplay));
    game.ts.ponder_done = 0;
    if (played) game.half_move++;
    game.pos.allmoves(&game.movelist, &game.ts);
    busy = 0;
    cursor(FL_CURSOR_DEFAULT);

    if (game.force || !ponder_flag || game.game_over) return;

    set_title(TITLE_PONDERING);
    const int epoch = ponder_epoch;
    game.ts.pondering = 1;
    game.ts.search(game.pos, 1, game.half_move + 1, &game);
    game.ts.pondering = 0;
    if (epoch == ponder_epoch) {
      game.ts.ponder_done = 1;
      set_title(game.game_over ? title_after_move(game, autoplay)
                               : window_title(TITLE_NORMAL, game.pos.wtm, game.lastmove, game.result_text));
    } else {
      // The game was taken back or replaced meanwhile: the search found nothing for this one,
      // and the title that command set describes the board.
      game.ts.ponder_done = 0;
      game.ts.ponder_move = move();
    }
    redraw();
    if (!pending_move) return;
    pending_move = 0;
    if (game.game_over) return;
  }
}
