// Files on disk: replacing a file, reading a settings file, and removing a job's own files when a
// signal ends the process. Every file the program writes (books, the score file, saved and
// exported games) is written to a temporary file beside its target and then moved over it, so a
// failed write never leaves half a file. This is the only place that moves files. Every file
// opened here to be loaded or written is a regular file, opened without waiting; only a settings
// file may also be a device (read up to its limit).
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
// made with. False when that fails (errno tells why), or when the file to replace is no regular
// file (a folder, a device), in which case target is untouched and temp is left for the caller.
bool replace_file(const std::string& temp, const std::string& target);

// A new file that is to take the place of target: written under a temporary name beside it, then
// moved over it with replace_file, so that the old file stays whole until the new one is complete.
// While the temporary file exists, a signal that ends the process removes it (see
// begin_signal_cleanup); it is removed when the object goes unless it was put in place.
//
// With in_place, a target that the process may write in a folder where no file can be made or
// moved (only_the_folder_refused) is still written: the temporary file is made in the temporary
// folder when none can be made beside the target, and place writes the complete new contents
// over the target in place, as write_whole_file does.
class replacement {
 public:
  explicit replacement(const std::string& target, bool in_place = false)
      : target_(target), in_place_(in_place) {}
  ~replacement();
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  // Checks that target may be replaced, then creates the temporary file for writing, in text
  // mode or binary. Null when either fails; *error then says why, naming target:
  // "cannot replace <target>: <what it is>" for what is no regular file (a folder, a FIFO, a
  // device), "cannot write <target>: <reason>" for a file the process may not write, and
  // "cannot create <target>: <reason>" when no file can be made beside it.
  std::FILE* open(bool text, std::string* error);
  // Closes the temporary file and moves it over target. False when either fails, with *error
  // ("cannot write <target>: ..." or "cannot replace <target>: ..."); the temporary file is then
  // removed and target is left as it was.
  bool place(std::string* error);
  // True when target (links followed) is a file that was there before.
  bool replaces_a_file() const { return target_state_ == TARGET_FILE; }
  // True when the last failure came from target's folder and not from target: target is a
  // regular file the process may write, but no file could be made beside it or moved over it
  // (a folder the process may not write, or a shared folder that keeps others' files). Such a
  // file can still be written in place.
  bool only_the_folder_refused() const { return folder_refused_; }

 private:
  // Writes the temporary file's bytes over target in place; false with *error when that fails.
  bool write_temp_in_place(std::string* error);

  enum target_state { TARGET_UNSEEN, TARGET_NEW, TARGET_FILE };
  std::string target_;
  bool in_place_ = false;
  bool staged_ = false;  // the temporary file is in the temporary folder, not beside target
  std::string temp_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
  bool job_ = false;
  bool placed_ = false;
  bool folder_refused_ = false;
  target_state target_state_ = TARGET_UNSEEN;
};

// Writes text (or, with binary, bytes) as the whole new content of path: into a temporary file
// beside it, then moved over it (a replacement). True when path holds it. Otherwise *error says
// what failed, naming path and the system's reason; an old file at path is left whole and the
// temporary file is removed. A file the process may write, in a folder where it may not make or
// move files, is written in place instead: the room for the new bytes is taken and the old
// bytes kept before anything changes, the signals of begin_signal_cleanup wait until it is
// done, and should a write fail half-way the old bytes are written back; *error says so when
// even that fails.
bool write_whole_file(const std::string& path, const std::string& content, bool binary,
                      std::string* error);

// Removal of a job's own scratch files (the chunk folder of a book build, the temporary file of
// a replacement) when a signal ends the process while the job runs: the files named here are
// removed, then the signal ends the process as it would have, so that the exit status still
// tells the signal. The signals are those whose default action ends the process and that no
// fault of the program itself raises: HUP, INT, QUIT, PIPE, ALRM, TERM, USR1, USR2, XCPU, XFSZ,
// VTALRM, PROF, POLL, and the system's others of that kind and its real-time signals. SEGV, BUS,
// FPE, ILL, TRAP, SYS and ABRT are left alone: they tell of a fault in the program, after which
// the table of names itself may be damaged, and the sanitizers report them with handlers of
// their own. A signal the process ignores or handles itself is left as it is. Jobs nest: the
// handlers stay until the outermost job ends. Nothing of it exists on Windows.
void begin_signal_cleanup();
// Ends a job; after the outermost one the signals' earlier actions come back and nothing is
// removed.
void end_signal_cleanup();
// The folder dir and the files dir/<prefix><n> in it, n from 1 to the highest number given to
// cleanup_numbered_on_signal; an empty dir names none.
void cleanup_folder_on_signal(const std::string& dir, const std::string& prefix);
void cleanup_numbered_on_signal(int highest);
// One more file to remove: returns its slot for forget_file_on_signal, or -1 when no job runs
// (or all of the few slots are taken).
int cleanup_file_on_signal(const std::string& path);
void forget_file_on_signal(int slot);
// While one lives (and a job runs) the signals wait, so that a file can be made and named for
// removal with no moment between, and a file written in place is never left half-written by
// them. The last one to go puts the signal mask back as it was before the first.
class signal_hold {
 public:
  signal_hold();
  ~signal_hold();
  signal_hold(const signal_hold&) = delete;
  signal_hold& operator=(const signal_hold&) = delete;

 private:
  bool held_ = false;
};

// Opens path for reading as fopen(path, "rb") does (text mode with text), but only when it is a
// regular file (links followed), and never waits: a FIFO, a socket, a device or a folder in the
// file's place is not opened, where opening or reading would wait on a writer or a device that
// may never give anything. Null when nothing was opened: errno then holds the system's error when
// opening failed (ENOENT when nothing is there), and 0 when the name leads to something that is
// no regular file; *reason (when given) says either ("a FIFO, not a file", "a character device,
// not a file", the system's text for a folder).
std::FILE* open_without_waiting(const std::string& path, std::string* reason = nullptr,
                                bool text = false);

// Opens path for writing from its start, creating it or emptying it as fopen(path, "w") does,
// but only when it is a regular file or nothing yet, and never waits: no FIFO holds the program
// and no device is written. Null when not, with *reason saying why.
std::FILE* open_for_writing(const std::string& path, std::string* reason);

// True when opening path to write (as a stream opens its file) would wait: path is a FIFO that no
// process has open for reading. A file to append to that may also be a FIFO another program reads
// (a log) is tested so before it is opened. Never true on Windows.
bool opening_to_write_waits(const std::string& path);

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
