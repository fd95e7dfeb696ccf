// The log file and the one way the search writes to it.
#ifndef CORVANE_CONTROL_LOGS_H
#define CORVANE_CONTROL_LOGS_H

#include <fstream>

#include "control/front_end.h"

extern std::ofstream logfile;
// Writes text to the log unchanged when logging is on. The engine itself writes through the front
// end's write_out (control/front_end.h), which comes here.
void log_write(const char* text);
// Opens the log when logging is on: run.log in the working directory for MAX_LOGS 1 (appended)
// and -1 (emptied), otherwise the first numbered name run_001.log ... in the program directory
// that does not exist yet, created new. Writes the header. When no log can be opened, prints
// the error line and switches logging off. 1 when a log is open.
int open_log();
// Closes the log file when it is open.
void close_log();

#endif
