// Buffered standard input. Every command word, number and line is taken from one buffer of the
// program's own, filled by read(2) on descriptor 0, so the search can tell exactly how much input
// is already waiting. This is the only place that reads standard input.
#ifndef CORVANE_CONTROL_INPUT_H
#define CORVANE_CONTROL_INPUT_H

#include <cstddef>

// INPUT_LONG: a word or line used as it stands that does not fit whole in the caller's buffer;
// it was read to its end all the same, and what out holds of it is no text the user gave.
enum input_status { INPUT_OK = 0, INPUT_BAD = 1, INPUT_EOF = 2, INPUT_LONG = 3 };

// Skips white space (line ends included) and reads one word. A word longer than size - 1 is read
// whole and stored truncated. A word that holds a NUL character is read whole and refused:
// INPUT_BAD, with out holding it as it is shown in messages, each NUL as a backslash and a 0 (a
// text that is no command, move or number). INPUT_EOF when the input ends before a word starts.
input_status input_word(char* out, size_t size);
// As input_word, for a word that is used as it stands: one longer than size - 1 characters is read
// whole and refused (INPUT_LONG), never cut to a text it does not say. A word that holds a NUL
// character is INPUT_BAD, whatever its length.
input_status input_whole_word(char* out, size_t size);
// Number extraction: skips white space and reads one whole word, which must be wholly a number
// of the kind (an optionally signed integer; for the decimal kinds also a fraction and an
// exponent, as 1.5 or 1e3) and in range. INPUT_BAD leaves *out unchanged, but the word is
// consumed all the same: no tail of it (as "e4" in "16e4") is left to be read as the next word.
input_status input_int(int* out);
input_status input_float(float* out);
input_status input_double(double* out);
// Reads the rest of the current line (up to and including its line end, a CR before the LF being
// part of it), storing at most size - 1 characters without the line end. INPUT_BAD when the line
// holds a NUL character, shown in out as input_word shows it; INPUT_EOF when the input has ended.
input_status input_line(char* out, size_t size);
// As input_line, for a line that is used as it stands: one longer than size - 1 characters is
// read to its end and refused (INPUT_LONG), never cut. A line that holds a NUL character is
// INPUT_BAD, whatever its length.
input_status input_whole_line(char* out, size_t size);
// Skips blanks and tabs and reads one word of the current line, whole, leaving the rest of the
// line. INPUT_BAD when the line ends first (its line end is left) or when the word holds a NUL
// character; INPUT_LONG when it does not fit in size - 1 characters; INPUT_EOF when the input
// ends first.
input_status input_line_word(char* out, size_t size);
// Drops the rest of the current line.
void input_drop_line();
// Reads one character (no skipping); a CR LF line end is read as one '\n'. -1 at end of input.
int input_char();
// Characters already read into the buffer and not yet consumed, line-end characters not counted.
int input_waiting();
// 1 when descriptor 0 is readable now (zero-timeout wait), or when buffered input waits.
int input_readable();
// The stop test of a running search for input not yet buffered. POSIX: the descriptor test, only
// while pondering or analysing (watching). Windows: in every mode that polls; a pipe is probed
// for waiting bytes, a console for input events in xboard mode and by the keyboard test otherwise.
int input_arrived(bool watching, bool xboard_mode);
// 1 once end of input has been seen and everything before it is consumed.
int input_at_eof();
// Drops everything buffered and forgets end of input; for tests that put another file on
// descriptor 0.
void input_reset();

#endif
