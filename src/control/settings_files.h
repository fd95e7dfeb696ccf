// Reading the settings files (search.par, the score file). Unlike the other files the program
// loads, a settings file may also be a device (read up to its limit).
#ifndef CORVANE_CONTROL_SETTINGS_FILES_H
#define CORVANE_CONTROL_SETTINGS_FILES_H

#include <cstdint>
#include <istream>
#include <string>

// Longest settings file read (search.par, the score file): 1 MB.
constexpr int64_t SETTINGS_FILE_LIMIT = int64_t(1) << 20;

// What became of reading a settings file.
enum settings_status {
  SETTINGS_READ,        // the file's bytes were read
  SETTINGS_MISSING,     // nothing exists under the name
  SETTINGS_UNREADABLE,  // something is there but cannot be read as a file
};

// Reads the settings file path (search.par, the score file) into *text: at most limit + 1 bytes,
// so that a settings_reader over them still sees a file that goes on past the limit (a link to a
// device that never ends, which a settings file may be, so that a link to /dev/null serves as an
// empty one). Never waits: a FIFO or a socket in the file's place is refused before anything is
// read from it, and so is a folder; a device with nothing to give fails its read.
// SETTINGS_UNREADABLE (the file denied, a read error, one of those) puts the system's reason in
// *reason.
settings_status read_settings_file(const std::string& path, std::string* text, std::string* reason,
                                   int64_t limit = SETTINGS_FILE_LIMIT);
// Reads the settings file of the program folder (in_program_folder), else the one of the working
// folder (in_working_folder), the first that can be read, as read_settings_file does; *found
// gets the path read. Each one that is there but cannot be read is said in a line
// "Error(Can't read <what> <path>: <reason>)" and the next is still tried. SETTINGS_MISSING when
// neither exists, SETTINGS_UNREADABLE when none was read but one was there.
settings_status find_settings_file(const std::string& in_program_folder,
                                   const std::string& in_working_folder, const char* what,
                                   std::string* text, std::string* found);

// Reads a settings file one character at a time. A read error ends the input as its end does,
// without an exception, and reading stops after limit characters, so that a file that never
// ends (a link to a device) cannot hold start-up. Counts the lines, for messages.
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
  // The number of the line the next character stands on, from 1.
  int line() const { return line_; }

 private:
  std::istream& in_;
  int64_t left_;
  bool over_ = false;
  int line_ = 1;
};

#endif
