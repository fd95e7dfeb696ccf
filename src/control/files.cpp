#include "control/files.h"

#include <cstdio>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

bool replace_file(const std::string& temp, const std::string& target) {
#ifdef _WIN32
  // rename() refuses an existing target on Windows; this move replaces it.
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(temp.c_str(), target.c_str()) == 0;
#endif
}

// The stream's own peek and get turn a failing read into the stream's bad state, which then
// reads as the end.
int settings_reader::peek() {
  const int c = in_.peek();
  if (c == EOF || left_ > 0) return c;
  over_ = true;
  return EOF;
}

int settings_reader::get() {
  const int c = peek();
  if (c != EOF) {
    in_.get();
    left_--;
  }
  return c;
}
