// The log file and the one way the search writes to it.
#ifndef CORVANE_CONTROL_LOGS_H
#define CORVANE_CONTROL_LOGS_H

#include <fstream>

extern std::ofstream logfile;
// Writes text to the log unchanged when logging is on.
void write_out(const char* text);

#endif
