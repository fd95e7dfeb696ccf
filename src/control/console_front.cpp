// The console front end: input waiting on standard input stops a search, and the engine's log
// texts go to the log only.
#include "control/front_end.h"

#include "control/input.h"
#include "control/logs.h"
#include "control/settings.h"
#include "search/tree.h"

// Every 4096th node counted; a multiple that a quiescence node reaches is passed over.
int front_end_poll_due(const tree_search& ts) { return (ts.nodes & 4095) == 0; }

int inter(const tree_search* ts) {
  const int watching = ts->pondering || ts->analysis_mode;
  if (!watching && !xboard && !input_test) return 0;
  // Input already taken into our buffer is invisible to the descriptor test. Line ends are not
  // counted by the buffer, so one waiting character is a real word (or its start) and stops.
  if (input_waiting() > 0) return 1;
  // What the descriptor holds counts as the platform decides: on POSIX only while pondering or
  // analysing, so the interface's next command does not cut the engine's own search short.
  return input_arrived(watching, xboard != 0);
}

void write_out(const char* text) { log_write(text); }

int write_out_wanted() { return logging; }
