// Drives the real engine binary over pipes, one line at a time: start it, send a line, wait (with a
// timeout) until its output shows the expected text, then send the next. The child is killed when
// the driver goes out of scope, so a test can never leave it running or hang on it.
//
// The program runs from a fresh folder of the driver's own, through a link to the binary there, and
// works in that folder unless the test names another: the program looks for its parameter file,
// books and score file in its own folder and in the working folder, so files a user keeps beside
// the build's programs or in the test's folder must not change what a test sees.
#ifndef CORVANE_TESTS_E2E_ENGINE_DRIVER_H
#define CORVANE_TESTS_E2E_ENGINE_DRIVER_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class engine_driver {
 public:
  // Where the program is started from: a fresh folder of the driver's (fresh_folder), or binary as
  // it is (as_given), for a test that made a folder of its own for it.
  enum placement { fresh_folder, as_given };

  // Starts binary with the arguments args (not counting the program name) in the directory dir
  // ("": the program's fresh folder, or with as_given the current directory). env holds extra
  // "NAME=value" entries; "NAME=" alone removes NAME. NALIMOV_PATH is removed unless env sets it.
  explicit engine_driver(const std::string& binary, const std::vector<std::string>& args = {},
                         const std::string& dir = "", const std::vector<std::string>& env = {},
                         placement where = fresh_folder) {
    signal(SIGPIPE, SIG_IGN);
    std::string program = binary;
    std::string work = dir;
    if (where == fresh_folder) {
      std::string pattern = "/tmp/corvane-run-XXXXXX";
      if (mkdtemp(&pattern[0]) == nullptr) return;
      own_dir_ = pattern;
      program = own_dir_ + "/" + std::filesystem::path(binary).filename().string();
      std::error_code error;
      std::filesystem::create_symlink(std::filesystem::absolute(binary, error), program, error);
      if (error) return;
      if (work.empty()) work = own_dir_;
    }
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[0]);
      close(to_child[1]);
      close(from_child[0]);
      close(from_child[1]);
      if (!work.empty() && chdir(work.c_str()) != 0) _exit(127);
      // The program starts with the interrupt signal at its default, as an interface starts it,
      // even where the test itself was started with it ignored (a background job of a script):
      // whether the program sets it aside is what the tests see.
      signal(SIGINT, SIG_DFL);
      // A tablebase folder named in the user's environment reaches no test unless it asks.
      unsetenv("NALIMOV_PATH");
      for (const std::string& e : env) {
        size_t eq = e.find('=');
        std::string key = e.substr(0, eq);
        if (eq == std::string::npos || eq + 1 == e.size())
          unsetenv(key.c_str());
        else
          setenv(key.c_str(), e.c_str() + eq + 1, 1);
      }
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  }

  ~engine_driver() {
    close_input();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    std::error_code error;
    if (!own_dir_.empty()) std::filesystem::remove_all(own_dir_, error);
  }
  engine_driver(const engine_driver&) = delete;
  engine_driver& operator=(const engine_driver&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends the signal sig to the engine (as an interface's interrupt would).
  void signal_engine(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }

  // Writes text and a line end to the engine's standard input.
  bool send(const std::string& text) { return send_raw(text + "\n"); }
  bool send_raw(const std::string& text) {
    if (in_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // Waits until the output not yet consumed contains text, then consumes it up to the end of
  // text and returns what was consumed. Empty (and nothing consumed) on timeout or when the
  // engine closed its output first; failed() then tells.
  std::string expect(const std::string& text, double seconds = 30) {
    failed_ = false;
    auto until = deadline(seconds);
    for (;;) {
      size_t at = buffer_.find(text, consumed_);
      if (at != std::string::npos) {
        size_t end = at + text.size();
        std::string part = buffer_.substr(consumed_, end - consumed_);
        consumed_ = end;
        return part;
      }
      if (!read_some(until)) {
        failed_ = true;
        return "";
      }
    }
  }
  bool failed() const { return failed_; }

  // Sends a line and waits for text; returns what was consumed.
  std::string ask(const std::string& line, const std::string& text, double seconds = 30) {
    send(line);
    return expect(text, seconds);
  }

  // Reads output for the given time (for checks that something does not appear) and returns
  // what was not consumed yet.
  std::string pending(double seconds) {
    auto until = deadline(seconds);
    while (read_some(until)) {
    }
    return buffer_.substr(consumed_);
  }

  // Everything the engine wrote so far.
  const std::string& output() const { return buffer_; }

  void close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Waits for the engine to end; its exit status, or -1 when it was killed or did not end in time
  // (it is then killed).
  int wait_exit(double seconds = 30) {
    if (pid_ <= 0) return -1;
    auto until = deadline(seconds);
    for (;;) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        pending(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
        return -1;
      }
      read_some(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    }
  }

 private:
  using time_point = std::chrono::steady_clock::time_point;
  static time_point deadline(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  }

  // Appends whatever arrives before until; false on timeout or end of output.
  bool read_some(time_point until) {
    if (out_ < 0) return false;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() < 0) return false;
      pollfd p{out_, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      char chunk[4096];
      ssize_t n = read(out_, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return false;
    }
  }

  std::string own_dir_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool exited_ = false;
  bool failed_ = false;
  std::string buffer_;
  size_t consumed_ = 0;
};

#endif
