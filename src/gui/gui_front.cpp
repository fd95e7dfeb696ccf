// The window's front end of the engine: the search's poll lets the toolkit handle pending
// events (menus and mouse handlers run inside the search) and reports a stop request; the
// engine's log texts also go to the Search Output window.
#include "control/front_end.h"

#include <FL/Fl.H>

#include "control/logs.h"
#include "control/settings.h"
#include "gui/board_window.h"
#include "gui/menus.h"
#include "gui/poll_clock.h"

extern const int front_end_poll_nodes = 1024;

int inter(const tree_search*) {
  // The move maker asks whether a word waits on standard input; the window reads none.
  if (input_test) return 0;
  poll_clock_tick();
  if (window_up) Fl::check();
  if (abortflag) {
    abortflag = 0;
    return 1;
  }
  return 0;
}

void write_out(const char* text) {
  log_write(text);
  if (FLTK_post) search_output_append(text);
}
