// The score file of the learning form: the weight vector and its learn flags as text, read at
// start-up (or written with the defaults when there is none) and rewritten after learning.
#ifndef CORVANE_LEARN_SCORE_FILE_H
#define CORVANE_LEARN_SCORE_FILE_H

#include <istream>
#include <ostream>

extern char SCORES_FILE[4096];  // name of the score file, "score.par" unless search.par says (settings.cpp)

// Start-up: fills the vector with the defaults, then reads the score file (the program directory
// first, then the working directory) into it and derives the working weights. Remembers the file
// read as the one write_scores replaces. Only when there is no file at all does it write one
// with the defaults; a file that is there but cannot be read (denied, a folder, a FIFO, a read
// error) is reported with its reason, the next place is still tried, and when none is read the
// run keeps the defaults and writes no score file.
void read_scores();
// The reading itself, from any stream: fills the vector with the defaults, reads the words of in
// until its end (a read error or 1 MB of text end it too), then either derives the working
// weights (returns 1) or, when the file's version is not 6.1, says so and keeps the defaults
// (returns 0). A value the vector refuses (not a number, or out of its entry's range) is said in
// a line and keeps its entry's default, and a word too long to be a key or a value is said with
// its line and passed over; reading goes on after either.
int read_scores(std::istream& in);

// Replaces the score file with the vector through a temporary file and a rename: the file read
// or created before, else the first of the program directory and the working directory where
// the write succeeds. Returns 1 when written; otherwise prints "Error(NoScoreFile--" with what
// failed and why ("cannot write <path>: Permission denied") and ")", leaves any old file as it
// was and returns 0. After a start-up that found a score file it could not read,
// it writes nothing and says so the first time.
int write_scores();
// The file's text for the current vector and flags.
void write_scores(std::ostream& out);

#endif
