// Runs a piece of a test in a child process: as a normal user (for tests of what such a user may
// not do, which root may), or stopped by a signal in the middle of a write.
#ifndef CORVANE_TESTS_CONTROL_CHILD_PROCESS_H
#define CORVANE_TESTS_CONTROL_CHILD_PROCESS_H

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The user a test run by root becomes: nobody.
constexpr uid_t NORMAL_USER = 65534;
constexpr gid_t NORMAL_GROUP = 65534;

// Gives path to the user that run_as_normal_user runs as (nothing to do when the test does not
// run as root: it is that user itself).
inline bool give_to_normal_user(const std::string& path) {
  return geteuid() != 0 || chown(path.c_str(), NORMAL_USER, NORMAL_GROUP) == 0;
}

// A fresh folder that a normal user can reach: in /tmp itself, since the temporary folder a test
// run names may be closed to other users. Removed with all in it at the end.
class normal_user_folder {
 public:
  normal_user_folder() {
    char pattern[] = "/tmp/corvane-user-XXXXXX";
    if (mkdtemp(pattern) && chmod(pattern, 0755) == 0) path_ = pattern;
  }
  ~normal_user_folder() {
    if (path_.empty()) return;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      if (e.is_directory(ec)) chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  normal_user_folder(const normal_user_folder&) = delete;
  normal_user_folder& operator=(const normal_user_folder&) = delete;
  // The folder's path, empty when it could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What a child run as a normal user returned, or why it could not run.
struct child_result {
  bool ran = false;
  std::string text;  // what work returned, or why the child did not run
};

// Runs work (returning a string) in a child process as a normal user: the test's own user, or
// nobody when the test runs as root. ran is false when root could not become nobody. The child's
// temporary files go to /tmp, since the test run's temporary folder may be closed to that user.
template <class F>
child_result run_as_normal_user(F work) {
  child_result result;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    result.text = "no pipe";
    return result;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NORMAL_GROUP) != 0 ||
                           setuid(NORMAL_USER) != 0 || geteuid() == 0))
      _exit(77);
    setenv("TMPDIR", "/tmp", 1);
    setenv("TEST_TMPDIR", "/tmp/", 1);
    const std::string text = work();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(pipe_ends[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(2);
      done += size_t(n);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  if (child < 0) {
    close(pipe_ends[0]);
    result.text = "no child process";
    return result;
  }
  char block[4096];
  std::string text;
  for (ssize_t n; (n = read(pipe_ends[0], block, sizeof block)) > 0;) text.append(block, size_t(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    result.text = "the test runs as root and cannot become the user nobody";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.text = "the child process failed";
  } else {
    result.ran = true;
    result.text = text;
  }
  return result;
}

namespace child_process_detail {
inline int ready_fd = -1;
// Tells the parent that a write ran into the file size limit, then waits there for the signal
// that ends the process.
inline void stall(int) {
  const char c = 'r';
  const ssize_t n = write(ready_fd, &c, 1);
  static_cast<void>(n);
  sigset_t none;
  sigemptyset(&none);
  for (;;) sigsuspend(&none);
}
}  // namespace child_process_detail

// Runs work in a child process whose files may not grow past limit bytes: the write that would
// pass the limit stops there (its SIGXFSZ waits in a handler of the test's), and the signal sig
// is sent to the child from outside at that moment, so that it ends the child in the middle of
// a write of work's, a state that can be seen rather than a time that is hoped for. Returns the
// child's wait status, or -1 when the child never reached the limit or could not be made.
template <class F>
int stop_in_a_write(rlim_t limit, int sig, F work) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    child_process_detail::ready_fd = ready[1];
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, SIG_DFL);
    struct sigaction action = {};
    action.sa_handler = child_process_detail::stall;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGXFSZ, &action, nullptr) != 0) _exit(3);
    rlimit r;
    if (getrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    r.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    work();
    _exit(0);
  }
  close(ready[1]);
  if (child < 0) {
    close(ready[0]);
    return -1;
  }
  char c;
  const bool stopped = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (stopped) kill(child, sig);
  int status = 0;
  waitpid(child, &status, 0);
  return stopped ? status : -1;
}

#endif
