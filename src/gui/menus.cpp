#include "gui/menus.h"

#include <cstdlib>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/settings.h"
#include "gui/board_window.h"
#include "gui/file_dialog.h"
#include "gui/saved_game.h"

// Raised by post_cb and not lowered again here, so text keeps being collected after the user
// closes the Search Output window.
int FLTK_post = 0;

namespace {

Fl_Window* copyright_window = nullptr;
Fl_Window* output_win = nullptr;
// Created together with output_win and searchout in post_cb, so a non-null buffer means that the
// display exists too.
Fl_Text_Buffer* searchout_buffer = nullptr;
Fl_Text_Display* searchout = nullptr;

// The Search Output window keeps at most this much text; older lines are dropped.
constexpr int SEARCH_OUTPUT_LIMIT = 256 * 1024;

const char* const LICENCE_TEXT =
    " a chess engine with a graphical board.\n"
    "Copyright (C) the Corvane authors.\n\n"
    "The board window grew out of the example programs that come with the FLTK toolkit "
    "(www.fltk.org), whose authors we thank.\n\n"
    "The piece images are drawn from the chess glyphs of the DejaVu Sans font "
    "(dejavu-fonts.github.io): Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. "
    "Bitstream Vera is a trademark of Bitstream, Inc. DejaVu changes are in the public domain. "
    "Used under the Bitstream Vera font licence, which permits modified copies of the font "
    "software under another name.\n\n"
    "This program is free software: you can redistribute it and/or modify it under the terms "
    "of the GNU General Public License as published by the Free Software Foundation, either "
    "version 3 of the License, or (at your option) any later version. It is distributed in the "
    "hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty "
    "of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License "
    "(the file COPYING) for more details.";

// The name is joined on without a separator, so exec_path has to end with one.
std::string in_program_directory(const char* name) { return std::string(exec_path) + name; }

// A callback may be handed a widget that is no Board, or null; the cast then gives null and the
// global board is used instead.
Board* window_of(Fl_Widget* w) {
  Board* b = dynamic_cast<Board*>(w);
  return b ? b : board;
}

// The item is used unchecked, so it must not be null.
void set_mark(Fl_Menu_Item* item, int on) {
  if (on)
    item->set();
  else
    item->clear();
}

// Looks through menu only, up to the entry with the null label. Labels are compared exactly, and
// callers pass the result straight to set_mark, so a label changed in the table must be changed in
// those calls too.
Fl_Menu_Item* find_item(const char* label) {
  for (Fl_Menu_Item* m = menu; m->label(); m++)
    if (std::string(m->label()) == label) return m;
  return nullptr;
}

// Clearing autoplay also ends a loop still running in autoplay_cb, and clearing abortflag drops a
// stop request left from the game before.
void newgame_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  clear_ponder_state();
  start_new_game(game);
  autoplay = 0;
  abortflag = 0;
  // The start position is on the board: the start title, not the last game's.
  b->set_title(TITLE_START);
  b->redraw();
}

// Hands the side to move to the engine. Force and analysis mode are switched off even when the
// game is over and no move follows.
void engine_moves(Fl_Widget* w) {
  Board* b = window_of(w);
  game.force = 0;
  game.ts.analysis_mode = 0;
  if (game.game_over) return;
  // While the engine ponders, no move is started from here: the request is noted in pending_move
  // and the pondering is told to stop.
  if (game.ts.pondering) {
    b->pending_move = 1;
    abortflag = 1;
  } else {
    b->computer_move();
  }
}

void move_cb(Fl_Widget* w, void*) { engine_moves(w); }
void switch_cb(Fl_Widget* w, void*) { engine_moves(w); }

// Serves as both start and stop. The starting call stays in its loop for the whole run, so the
// stopping call arrives while that loop is still active and only changes the flag it tests.
void autoplay_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  if (!autoplay && !busy) {
    autoplay = 1;
    game.force = 0;
    game.ts.analysis_mode = 0;
    // The flag and its check mark are changed together, so the menu does not show pondering as on
    // during autoplay.
    ponder_flag = 0;
    set_mark(find_item("Ponder Next Move"), 0);
    // Stops at the end of the game, and before the move history is full.
    while (autoplay && !game.game_over && game.half_move + 2 * 201 < MAX_GAME) b->computer_move();
    // The loop may have ended because of the game or the history limit; with the flag left at 1,
    // the next choice would stop instead of start.
    autoplay = 0;
  } else {
    // Takes effect at the loop's next test, after the computer_move in progress has returned.
    autoplay = 0;
  }
}

void hint_cb(Fl_Widget*, void*) {
  const move m = choose_hint(game);
  if (!m) {
    fl_message("%s", "No Hint Available");
    return;
  }
  char san[16];
  // The move is printed from a copy, so the running game's position is not the object print_move
  // works on.
  position p = game.pos;
  p.print_move(m, san, &game.ts);
  fl_message("Hint Move: %s", san);
}

// The pondering is told to stop and its state cleared before moves are taken back, since it
// belongs to the position being left.
void undo_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  if (game.ts.pondering) abortflag = 1;
  clear_ponder_state();
  undo_moves(game);
  b->redraw();
  b->set_title(TITLE_UNDO);
}

void setup_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  const char* text = fl_input(
      "%s", "",
      "Please input a EPD string in the format: 'position side_to_move castling_rights en_passant'\n"
      "An example would be 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -' for the "
      "starting position.");
  // fl_input gives null when the user cancels; an empty text still goes on to set_up_game.
  if (!text) return;
  const char* why = "";
  if (!set_up_game(game, text, &why)) {
    fl_alert("The position was refused (%s); the game is unchanged.", why);
    return;
  }
  // Reached only once the position is accepted, so a refusal leaves the ponder state alone as
  // well.
  clear_ponder_state();
  b->set_title(TITLE_UNDO);
  b->redraw();
}

// Raises abortflag only during pondering, so a late choice leaves no stop request behind.
void stopponder_cb(Fl_Widget*, void*) {
  if (game.ts.pondering) abortflag = 1;
}

void movenow_cb(Fl_Widget*, void*) { abortflag = 1; }

// Does nothing on purpose: choosing it just closes the menu and the search goes on.
void continue_cb(Fl_Widget*, void*) {}

void flip_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  b->flipped = !b->flipped;
  b->redraw();
}

// BOARDSIZE is read only after set_board_size has accepted the index, and a refused index leaves
// the widget as it is.
void resize_board(Fl_Widget* w, int sz) {
  Board* b = window_of(w);
  if (!set_board_size(sz)) return;
  b->size(BOARDSIZE, BOARDSIZE);
  b->redraw();
}

// SZ is an index that grows as the board gets smaller: from 3 this goes to 4, and at 8 it does
// nothing.
void shrink_cb(Fl_Widget* w, void*) {
  if (SZ < 8) resize_board(w, SZ + 1);
}

void grow_cb(Fl_Widget* w, void*) {
  if (SZ > 0) resize_board(w, SZ - 1);
}

// The table stores a null argument, in which case the item is found by its label. The mark is
// written from the flag rather than toggled, so the two agree afterwards.
void ponder_cb(Fl_Widget*, void* item) {
  ponder_flag = !ponder_flag;
  set_mark(item ? static_cast<Fl_Menu_Item*>(item) : find_item("Ponder Next Move"), ponder_flag);
}

// The mark is read back from game.book after the toggle, so it shows the state that resulted.
void book_cb(Fl_Widget*, void* item) {
  toggle_book(game);
  set_mark(item ? static_cast<Fl_Menu_Item*>(item) : find_item("Use Opening Book"), game.book);
}

// The flag must be raised and the buffer built before the first search_output_append, which
// otherwise drops its text.
void post_cb(Fl_Widget*, void*) {
  FLTK_post = 1;
  if (!output_win) {
    output_win = new Fl_Window(600, 300, "Search Output");
    searchout_buffer = new Fl_Text_Buffer();
    // Between the window's constructor and end(), FLTK makes new widgets children of that window;
    // this is how the display gets into it.
    searchout = new Fl_Text_Display(5, 5, 590, 290, "");
    searchout->buffer(searchout_buffer);
    output_win->resizable(searchout);
    output_win->end();
  }
  search_output_append("Thinking...\n");
  int x, y;
  Fl::get_mouse(x, y);
  output_win->position(x - 5, y - 5);
  output_win->show();
}

void copyright_cb(Fl_Widget*, void*) {
  if (!copyright_window) {
    copyright_window = new Fl_Window(550, 380, "Copyright & License");
    copyright_window->color(FL_WHITE);
    Fl_Box* box = new Fl_Box(10, 0, 530, 380);
    // The label is kept as a pointer: the text lives as long as the window.
    static const std::string text = std::string("Corvane v") + VERSION + "," + LICENCE_TEXT;
    box->label(text.c_str());
    box->labelsize(12);
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    copyright_window->end();
  }
  int x, y;
  Fl::get_mouse(x, y);
  copyright_window->position(x, y);
  // Set before show(), because FLTK applies this setting when the window is shown.
  copyright_window->set_non_modal();
  copyright_window->show();
}

// Base is in seconds and the clocks in hundredths: a preset of 5 gives base 5 and 500 on both
// clocks, with no increment and no move count.
void time_preset(int seconds) {
  game.mttc = 0;
  game.omttc = 0;
  game.inc = 0;
  game.base = float(seconds);
  game.timeleft[0] = game.timeleft[1] = seconds * 100.0f;
}

void time1_cb(Fl_Widget*, void*) { time_preset(1); }
void time2_cb(Fl_Widget*, void*) { time_preset(2); }
void time5_cb(Fl_Widget*, void*) { time_preset(5); }
void time10_cb(Fl_Widget*, void*) { time_preset(10); }
void time30_cb(Fl_Widget*, void*) { time_preset(30); }
void time60_cb(Fl_Widget*, void*) { time_preset(60); }
void time90_cb(Fl_Widget*, void*) { time_preset(90); }
void time120_cb(Fl_Widget*, void*) { time_preset(120); }
void time180_cb(Fl_Widget*, void*) { time_preset(180); }

void time_generic_cb(Fl_Widget*, void*) {
  const char* text = fl_input(
      "%s", "",
      "Please input the time control as 3 numbers in the format 'moves base increment'\n"
      "An example would be '40 5 1' for 40 moves in 5 minutes with a 1 second increment per move");
  if (!text) return;
  const std::string message = apply_time_control(text, game);
  // Shows whatever apply_time_control answers. The "%s" keeps a percent sign in that text from
  // being read as a format.
  fl_message("%s", message.c_str());
}

// Opens the second menu at the mouse and runs the chosen entry's callback with the same widget;
// null means nothing was chosen.
void time_cb(Fl_Widget* w, void*) {
  const Fl_Menu_Item* m = pop_up_menu(time_menu, Fl::event_x(), Fl::event_y());
  if (m) m->do_callback(w, const_cast<Fl_Menu_Item*>(m));
}

void savegame_cb(Fl_Widget*, void*) {
  const std::string file = choose_file("Save Game", "*.sgf", in_program_directory("game.sgf"), true);
  // An empty name means that no file was chosen; may_replace is asked only when there is one.
  if (file.empty() || !may_replace(file)) return;
  std::string error;
  if (!save_game_file(file.c_str(), &error))
    fl_alert("%s", readable_message("The game was not saved: " + error).c_str());
}

void loadgame_cb(Fl_Widget* w, void*) {
  Board* b = window_of(w);
  // Starts in the program directory, where Save Game puts its default file.
  const std::string file = choose_file("Load Game", "*.sgf", in_program_directory("game.sgf"), false);
  if (file.empty()) return;
  std::string error;
  clear_ponder_state();
  if (!load_game_file(file.c_str(), &error)) {
    fl_alert("%s", readable_message("The game was not loaded: " + error).c_str());
    return;
  }
  b->set_title(TITLE_NORMAL);
  b->redraw();
}

void exportpgn_cb(Fl_Widget*, void*) {
  const std::string file = choose_file("Export PGN", "*.pgn", in_program_directory("game.pgn"), true);
  if (file.empty() || !may_replace(file)) return;
  std::string error;
  if (!export_game_file(file.c_str(), export_text(game), &error))
    fl_alert("%s", readable_message("The game was not exported: " + error).c_str());
}

}  // namespace

// Ends the process from within the callback: static objects are destroyed, but locals of calls
// still active, such as a running autoplay, are not.
void quit_cb(Fl_Widget*, void*) { std::exit(0); }

void window_cb(Fl_Widget* w, void* data) {
  // The toolkit hands an unused Escape to the window's callback: it is not a request to quit.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  quit_cb(w, data);
}

void sync_menu_marks() {
  set_mark(find_item("Ponder Next Move"), ponder_flag);
  set_mark(find_item("Use Opening Book"), game.book);
}

void search_output_append(const char* text) {
  if (!FLTK_post || !searchout_buffer || !text) return;
  searchout_buffer->append(text);
  const int length = searchout_buffer->length();
  // With the limit at 262144, a length of 262200 starts the search for a line end at 131128.
  // Everything through that newline goes, so at most 131071 bytes stay. If no newline follows, the
  // line end is the length itself, and the test keeps the removal within the buffer.
  if (length > SEARCH_OUTPUT_LIMIT) {
    // Drop whole lines from the front, down to half the limit.
    const int cut = searchout_buffer->line_end(length - SEARCH_OUTPUT_LIMIT / 2);
    searchout_buffer->remove(0, cut + 1 > length ? length : cut + 1);
  }
  // Moves the insert position to the end and scrolls to it, so the newest text stays in view.
  searchout->insert_position(searchout_buffer->length());
  searchout->show_insert_position();
}

// The null label at the end stops both FLTK and find_item. The two check-box items start out
// marked; sync_menu_marks brings them into line with the real state.
Fl_Menu_Item menu[] = {
    {"New Game", 0, newgame_cb, nullptr, 0, 0, 0, 0, 0},
    {"Save Game", 0, savegame_cb, nullptr, 0, 0, 0, 0, 0},
    {"Load Game", 0, loadgame_cb, nullptr, 0, 0, 0, 0, 0},
    {"Export PGN", 0, exportpgn_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Autoplay", 'a', autoplay_cb, nullptr, 0, 0, 0, 0, 0},
    {"Move For Me", 'm', move_cb, nullptr, 0, 0, 0, 0, 0},
    {"Switch Sides", 's', switch_cb, nullptr, 0, 0, 0, 0, 0},
    {"Hint", 'h', hint_cb, nullptr, 0, 0, 0, 0, 0},
    {"Undo", 'u', undo_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Setup Board", 's', setup_cb, nullptr, 0, 0, 0, 0, 0},
    {"Show Thinking", 'p', post_cb, nullptr, 0, 0, 0, 0, 0},
    {"Computer Thinking Time", 't', time_cb, nullptr, 0, 0, 0, 0, 0},
    {"Smaller Board", '-', shrink_cb, nullptr, 0, 0, 0, 0, 0},
    {"Larger Board", '+', grow_cb, nullptr, 0, 0, 0, 0, 0},
    {"Flip Board", 'f', flip_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Ponder Next Move", 0, ponder_cb, nullptr, FL_MENU_TOGGLE | FL_MENU_VALUE, 0, 0, 0, 0},
    {"Use Opening Book", 0, book_cb, nullptr, FL_MENU_TOGGLE | FL_MENU_VALUE | FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Copyright/License", 'c', copyright_cb, nullptr, 0, 0, 0, 0, 0},
    {"Quit", 'q', quit_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Move For Me and Switch Sides take the pending_move branch of engine_moves when chosen during
// pondering.
Fl_Menu_Item pondermenu[] = {
    {"Stop Pondering", 0, stopponder_cb, nullptr, 0, 0, 0, 0, 0},
    {"Move For Me", 'm', move_cb, nullptr, 0, 0, 0, 0, 0},
    {"Switch Sides", 's', switch_cb, nullptr, 0, 0, 0, 0, 0},
    {"Hint", 'h', hint_cb, nullptr, 0, 0, 0, 0, 0},
    {"Undo", 'u', undo_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Smaller Board", '-', shrink_cb, nullptr, 0, 0, 0, 0, 0},
    {"Larger Board", '+', grow_cb, nullptr, 0, 0, 0, 0, 0},
    {"Flip Board", 'f', flip_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Copyright/License", 'c', copyright_cb, nullptr, 0, 0, 0, 0, 0},
    {"Quit", 'q', quit_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Stop Autoplay shares autoplay_cb with the idle menu; with autoplay or busy set, that callback
// takes its stopping branch.
Fl_Menu_Item busymenu[] = {
    {"Move Now", '.', movenow_cb, nullptr, 0, 0, 0, 0, 0},
    {"Stop Autoplay", 'a', autoplay_cb, nullptr, 0, 0, 0, 0, 0},
    {"Continue", 0, continue_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Copyright/License", 'c', copyright_cb, nullptr, 0, 0, 0, 0, 0},
    {"Quit", 'q', quit_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Opened by time_cb. The fixed entries go through time_preset; the last one asks for the numbers.
Fl_Menu_Item time_menu[] = {
    {"1 sec/move", 0, time1_cb, nullptr, 0, 0, 0, 0, 0},
    {"2 sec/move", 0, time2_cb, nullptr, 0, 0, 0, 0, 0},
    {"5 sec/move", 0, time5_cb, nullptr, 0, 0, 0, 0, 0},
    {"10 sec/move", 0, time10_cb, nullptr, 0, 0, 0, 0, 0},
    {"30 sec/move", 0, time30_cb, nullptr, 0, 0, 0, 0, 0},
    {"60 sec/move", 0, time60_cb, nullptr, 0, 0, 0, 0, 0},
    {"90 sec/move", 0, time90_cb, nullptr, 0, 0, 0, 0, 0},
    {"120 sec/move", 0, time120_cb, nullptr, 0, 0, 0, 0, 0},
    {"180 sec/move", 0, time180_cb, nullptr, 0, 0, 0, 0, 0},
    {"Generic Time Control", 0, time_generic_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};
