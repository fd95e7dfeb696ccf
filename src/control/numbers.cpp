/*
 * Finds the end of a decimal number by its own scan and leaves only the conversion to the C
 * library; the whole-text test compares that end with the given length.
 */
#include "control/numbers.h"

#include <cstdlib>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t read_decimal(const char* text, double* value) {
  size_t n = 0;
  if (text[n] == '+' || text[n] == '-') ++n;
  size_t digits = 0;
  while (is_digit(text[n])) {
    ++n;
    ++digits;
  }
  if (text[n] == '.') {
    ++n;
    while (is_digit(text[n])) {
      ++n;
      ++digits;
    }
  }
  if (digits == 0) return 0;
  if (text[n] == 'e' || text[n] == 'E') {
    // An e without digits after it is not taken: "1e+" gives length 1 and value 1.
    size_t e = n + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    if (is_digit(text[e])) {
      while (is_digit(text[e])) ++e;
      n = e;
    }
  }
  // Converted from a copy of just these characters, which the library can read in no other way.
  const std::string number(text, n);
  *value = std::strtod(number.c_str(), nullptr);
  return n;
}

bool whole_decimal(const char* text, size_t length, double* value) {
  double v = 0.0;
  // A NUL stops the scan short of length; on failure *value stays unchanged.
  if (length == 0 || read_decimal(text, &v) != length) return false;
  *value = v;
  return true;
}
