// A job's scratch files, removed when a signal ends the process.
#ifndef CORVANE_CONTROL_SCRATCH_FILES_H
#define CORVANE_CONTROL_SCRATCH_FILES_H

#include <string>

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

#endif
