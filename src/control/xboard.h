// The xboard protocol words that the console command table does not know.
#ifndef CORVANE_CONTROL_XBOARD_H
#define CORVANE_CONTROL_XBOARD_H

// Handles the protocol command in word (reading its arguments from the input); 1 when word was
// such a command, 0 when it is none.
int xboard_command(const char* word);

#endif
