// Files on disk: replacing a file, reading a settings file, and removing a long job's own files
// when a signal ends the process. Every file the program writes (books, the score file, saved and
// exported games) is written to a temporary file beside its target and then moved over it, so a
// failed write never leaves half a file. This is the only place that moves files.
#ifndef CORVANE_CONTROL_FILES_H
#define CORVANE_CONTROL_FILES_H

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

// Moves the complete file temp (made beside target) over target, replacing target when it
// exists. A target that is a symbolic link keeps the link: the file the link leads to is the one
// replaced (created when the link leads nowhere). A replaced file's permission bits, and its
// owner where the process may set it, pass to the new file; a new file keeps the mode temp was
// made with. False when that fails, or when the file to replace is no regular file (a folder, a
// device), in which case target is untouched and temp is left for the caller.
bool replace_file(const std::string& temp, const std::string& target);

// Creates a new, empty temporary file beside target (a name that no file has yet: target, ".tmp"
// and a number) for writing, in text mode or binary; its name in *name. Null when none can be
// created.
std::FILE* create_temp_beside(const std::string& target, std::string* name, bool text = false);

// Writes text (or, with binary, bytes) as the whole new content of path: into a temporary file
// beside it, then moved over it with replace_file. True when path holds it. Otherwise *error says
// what failed, naming path and the system's reason; an old file at path is left whole and the
// temporary file is removed.
bool write_whole_file(const std::string& path, const std::string& content, bool binary,
                      std::string* error);

// Removal of a long job's own files (the chunk folder and the temporary book of a book build)
// when SIGTERM or SIGHUP ends the process while the job runs: the files named here are removed,
// then the signal ends the process as it would have. One job at a time; a signal the process
// ignores stays ignored. Nothing of it exists on Windows.
void begin_signal_cleanup();
// The signals' earlier actions come back; nothing is removed.
void end_signal_cleanup();
// The folder dir and the files dir/<prefix><n> in it, n from 1 to the highest number given to
// cleanup_numbered_on_signal; an empty dir names none.
void cleanup_folder_on_signal(const std::string& dir, const std::string& prefix);
void cleanup_numbered_on_signal(int highest);
// One more file to remove: returns its slot for forget_file_on_signal, or -1 when no job runs
// (or all of the few slots are taken).
int cleanup_file_on_signal(const std::string& path);
void forget_file_on_signal(int slot);
// While one lives (and a job runs) the two signals wait, so that a file can be made and named
// for removal with no moment between.
class signal_hold {
 public:
  signal_hold();
  ~signal_hold();
  signal_hold(const signal_hold&) = delete;
  signal_hold& operator=(const signal_hold&) = delete;

 private:
  bool held_ = false;
};

// Opens path for binary reading as fopen(path, "rb") does, but never waits: a FIFO or a socket in
// the file's place (where opening or reading would wait for a writer that may never come) and a
// folder are not opened. Null with errno set when nothing was opened.
std::FILE* open_without_waiting(const std::string& path);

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
// device that never ends). Never waits: a FIFO or a socket in the file's place is refused before
// anything is read from it, and so is a folder. SETTINGS_UNREADABLE (the file denied, a read
// error, one of those) puts the system's reason in *reason.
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
// True when the names a and b lead to one file that exists (through links, or a relative and an
// absolute name).
bool same_file(const std::string& a, const std::string& b);

// A character that ends a folder's name in a path: '/', and on Windows the backslash as well;
// elsewhere a backslash is a character of names like any other.
bool is_path_separator(char c);
// The place of the last such character in path, or std::string::npos.
std::string::size_type last_path_separator(const std::string& path);
// A path that names its file without the working folder: from the root (on Windows also one
// that starts with a drive, "c:").
bool is_absolute_path(const std::string& path);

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
