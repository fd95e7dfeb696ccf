// Replacing a file on disk. Every file the program writes (books, the score file, saved and
// exported games) is written to a temporary file beside its target and then moved over it, so a
// failed write never leaves half a file. This is the only place that moves files.
#ifndef CORVANE_CONTROL_FILES_H
#define CORVANE_CONTROL_FILES_H

#include <cstdint>
#include <istream>
#include <string>

// Moves the complete file temp over target (same directory), replacing target when it exists.
// False when that fails, in which case target is untouched and temp is left for the caller.
bool replace_file(const std::string& temp, const std::string& target);

// Longest settings file read (search.par, the score file): 1 MB.
constexpr int64_t SETTINGS_FILE_LIMIT = int64_t(1) << 20;

// Reads a settings file one character at a time. A read error (a folder in the file's place, a
// failing disk) ends the input as its end does, without an exception, and reading stops after
// limit characters, so that a file that never ends (a link to a device) cannot hold start-up.
class settings_reader {
 public:
  explicit settings_reader(std::istream& in, int64_t limit = SETTINGS_FILE_LIMIT)
      : in_(in), left_(limit) {}
  // The next character without taking it; EOF at the end, at a read error or at the limit.
  int peek();
  // The next character, taken; EOF as peek.
  int get();
  // True when the input went on past the limit.
  bool over_limit() const { return over_; }

 private:
  std::istream& in_;
  int64_t left_;
  bool over_ = false;
};

#endif
