// The questions of the book dialogues: a prompt, then one word or one number from standard input.
// End of input, a number that does not parse, an over-long name and a word that holds a NUL
// character end a dialogue with a message.
#ifndef CORVANE_BOOK_BOOK_DIALOGUE_H
#define CORVANE_BOOK_BOOK_DIALOGUE_H

#include <cstddef>

// Prints prompt and reads one word into out; false (after saying why) when the dialogue ends.
bool ask_word(const char* prompt, char* out, size_t size);
// Prints prompt and reads one integer; false (after saying why) when the dialogue ends.
bool ask_int(const char* prompt, int* out);

#endif
