// Replacing a file whole. Every file the program writes (books, the score file, saved and
// exported games) is written to a temporary file beside its target and then moved over it, so a
// failed write never leaves half a file. This is the only place that moves files.
#ifndef CORVANE_CONTROL_WHOLE_FILE_WRITER_H
#define CORVANE_CONTROL_WHOLE_FILE_WRITER_H

#include <cstdio>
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

#endif
