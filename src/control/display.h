// The console board diagram.
#ifndef CORVANE_CONTROL_DISPLAY_H
#define CORVANE_CONTROL_DISPLAY_H

// Prints the board of the game's current position to standard output.
void drawboard();

#endif
