// Numbers written in text, as every reader of the program takes them: in decimal only. The C
// library's conversions also take hexadecimal ("0x10" is 16 to them), "inf" and "nan", which no
// user, interface or file of this program means.
#ifndef CORVANE_CONTROL_NUMBERS_H
#define CORVANE_CONTROL_NUMBERS_H

#include <cstddef>

// Reads the decimal number at the start of text: an optional sign, digits with an optional
// fraction, and an optional exponent ("-2", "1.5", ".5", "5.", "1e3"). Returns the number of
// characters it takes, 0 when text starts with no such number; *value gets its value (infinite
// beyond the range of a double, and errno then ERANGE, as the C library's conversion sets it
// for a number too large or too small for a double).
size_t read_decimal(const char* text, double* value);

// True when the first length characters of text are wholly one such number; *value gets its
// value. A NUL among them makes it no number.
bool whole_decimal(const char* text, size_t length, double* value);

#endif
