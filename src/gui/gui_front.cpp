// The window's front end of the engine: the search's poll lets the toolkit handle pending
// events (menus and mouse handlers run inside the search) and reports a stop request; the
// engine's log texts also go to the Search Output window.
#include "control/front_end.h"

#include <FL/Fl.H>

#include "control/logs.h"
#include "control/settings.h"
#include "search/tree.h"
#include "gui/board_window.h"
#include "gui/menus.h"
#include "gui/poll_clock.h"

// Every 512th node of the tree itself, which with the quiescence nodes between them comes to
// about 1,100 nodes of any kind. Counting all nodes instead, a multiple that a quiescence node
// reaches is passed over, and runs of such misses left the window without a poll for 10 to 25 ms.
int front_end_poll_due(const tree_search& ts) { return ((ts.nodes - ts.qnodes) & 511) == 0; }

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

// Once the Search Output window has been opened it shows the search's lines, log file or not.
int write_out_wanted() { return logging || FLTK_post; }
