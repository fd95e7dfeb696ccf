// The board window: drawing the board and its pieces, dragging pieces, and the engine's moves
// and pondering, which run inside the window's own event handling.
#ifndef CORVANE_GUI_BOARD_WINDOW_H
#define CORVANE_GUI_BOARD_WINDOW_H

#include <string>

#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

#include "gui/board_logic.h"

class Board : public Fl_Double_Window {
 public:
  Board(int w, int h);
  void draw() override;
  int handle(int event) override;

  // Shows the piece of square with its image at (x, y).
  void drag_piece(int square, int x, int y);
  // Tries the move from drag_square to square; 1 when a move was made.
  int drop_piece(int square);
  // Plays the engine's move for the side to move, then ponders.
  void computer_move();
  // Sets the window title; the window keeps its own copy.
  void set_title(const std::string& title);
  // The title of kind for the game, or its game-over title when the game has ended.
  void set_title(title_kind kind);

  int drag_square = -1;  // square of the piece being dragged, -1 when none
  int drag_x = 0, drag_y = 0;
  int pending_move = 0;  // the human moved while the engine pondered
  int flipped = 0;       // 1: Black at the bottom

 private:
  void draw_piece(int square, int x, int y);
  void end_drag();
  int popup_menu(const struct Fl_Menu_Item* items, int x, int y);
  int run_shortcut(const struct Fl_Menu_Item* items);
  int grabbed_ = 0;  // the current press grabbed a piece
};

// Front-end state shared by the window, its menus and the search's poll.
extern int busy;       // the engine searches its move
extern int autoplay;   // the engine plays both sides
extern int abortflag;  // stop request for the running search
extern int dragx, dragy, deltax, deltay;
extern int window_up;  // the board window has been shown: the poll may run the event loop
extern Board* board;
extern Fl_Bitmap* bm[216];

// Counts the mouse presses that the toolkit handles, for pop_up_menu; called once at start-up.
void watch_presses();
// Pops up items at window point (x, y) and returns the item chosen, or null. While a mouse button
// is down as the menu opens, only a press inside the menu chooses: the release of the button
// already down chooses nothing, wherever a drag took the pointer.
const Fl_Menu_Item* pop_up_menu(const Fl_Menu_Item* items, int x, int y);
// Creates the 216 piece bitmaps.
void make_bitmaps();
// Forgets what pondering found: after Undo, New Game, Load and Setup the pondered move belongs to
// another position.
void clear_ponder_state();

#endif
