#include "control/scratch_files.h"
#include "control/settings_files.h"
#include "control/whole_file_writer.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "control/control.h"

namespace fs = std::filesystem;

namespace {

class replace_file_test : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "corvane-files-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir = pattern + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir + name, std::ios::binary) << text;
  }
  // The file's bytes, or "<none>" when it does not exist.
  std::string get(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    if (!in) return "<none>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir;
};

TEST_F(replace_file_test, an_existing_target_is_replaced_and_the_temporary_file_is_gone) {
  put("target", "old contents, longer than the new ones");
  put("temp", "new");
  ASSERT_TRUE(replace_file(dir + "temp", dir + "target"));
  EXPECT_EQ(get("target"), "new");
  EXPECT_EQ(get("temp"), "<none>");
}

TEST_F(replace_file_test, a_missing_target_is_created) {
  put("temp", "new");
  ASSERT_TRUE(replace_file(dir + "temp", dir + "target"));
  EXPECT_EQ(get("target"), "new");
  EXPECT_EQ(get("temp"), "<none>");
}

TEST_F(replace_file_test, a_failed_move_reports_it_and_leaves_the_target_whole) {
  put("target", "old");
  EXPECT_FALSE(replace_file(dir + "temp", dir + "target"));
  EXPECT_EQ(get("target"), "old");
}

// The bytes of the file at path, or "<none>" when it does not exist.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
}

// The mode a new file gets from the process's file-creation mask.
mode_t default_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Each case sets up target (an old file, links) and a temporary file beside it, replaces, and looks
// at the file the data should be in, the link that should stay a link, and the mode.
TEST_F(replace_file_test, links_are_kept_and_modes_pass_to_the_new_file) {
  struct link_case {
    const char* what;
    void (*links)(const std::string& dir);  // makes the links, or null
    const char* data_in;   // the file the new contents land in (folder "shared" exists)
    const char* link;      // a name that must still be a symbolic link, or null
    bool old;              // data_in holds an old file of the case's mode before
    mode_t mode;           // the mode of data_in afterwards; 0: the default mode
  };
  const link_case cases[] = {
      {"plain file", nullptr, "target", nullptr, true, 0640},
      {"mode 600", nullptr, "target", nullptr, true, 0600},
      {"missing file", nullptr, "target", nullptr, false, 0},
      {"relative link into another folder",
       [](const std::string& d) { fs::create_symlink("shared/real", d + "target"); },
       "shared/real", "target", true, 0604},
      {"absolute link to a link",
       [](const std::string& d) {
         fs::create_symlink("real", d + "shared/middle");
         fs::create_symlink(d + "shared/middle", d + "target");
       },
       "shared/real", "target", true, 0600},
      {"link that leads nowhere yet",
       [](const std::string& d) { fs::create_symlink("shared/real", d + "target"); },
       "shared/real", "target", false, 0},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir + "shared");
    if (c.old) {
      put(c.data_in, "old");
      ASSERT_EQ(chmod((dir + c.data_in).c_str(), c.mode), 0);
    }
    if (c.links) c.links(dir);
    put("temp", "new");
    ASSERT_TRUE(replace_file(dir + "temp", dir + "target"));
    EXPECT_EQ(get(c.data_in), "new");
    EXPECT_EQ(get("temp"), "<none>");
    if (c.link) {
      EXPECT_TRUE(fs::is_symlink(dir + c.link));
    }
    EXPECT_EQ(mode_of(dir + c.data_in), c.mode ? c.mode : default_mode());
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(replace_file_test, what_is_no_regular_file_is_not_replaced) {
  fs::create_directory(dir + "folder");
  fs::create_symlink(dir + "folder", dir + "to_folder");
  fs::create_symlink("/dev/null", dir + "to_device");
  fs::create_symlink("loop_b", dir + "loop_a");
  fs::create_symlink("loop_a", dir + "loop_b");
  for (const char* name : {"folder", "to_folder", "to_device", "loop_a"}) {
    SCOPED_TRACE(name);
    put("temp", "new");
    EXPECT_FALSE(replace_file(dir + "temp", dir + name));
    EXPECT_EQ(get("temp"), "new");
  }
  EXPECT_TRUE(fs::is_directory(dir + "folder"));
  EXPECT_TRUE(fs::is_symlink(dir + "to_folder"));
  EXPECT_TRUE(fs::is_symlink(dir + "to_device"));
  EXPECT_TRUE(fs::is_empty(dir + "folder"));
}

// A link to another file system: the file there is replaced through a copy beside it.
TEST_F(replace_file_test, a_link_to_another_file_system_is_replaced_through_a_copy_there) {
  const std::string other_base = "/dev/shm";
  struct stat here, there;
  if (stat(dir.c_str(), &here) != 0 || stat(other_base.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev || access(other_base.c_str(), W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  std::string pattern = other_base + "/corvane-files-XXXXXX";
  ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
  const std::string other = pattern + "/";
  // The folder there goes also when a step below throws.
  struct removed_at_end {
    const std::string& path;
    ~removed_at_end() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remove_other{other};
  std::ofstream(other + "real") << "old";
  chmod((other + "real").c_str(), 0600);
  fs::create_symlink(other + "real", dir + "target");
  put("temp", std::string(200000, 'n'));
  const bool replaced = replace_file(dir + "temp", dir + "target");
  std::ifstream in(other + "real", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const mode_t mode = mode_of(other + "real");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(other)) left.push_back(e.path().filename().string());
  ASSERT_TRUE(replaced);
  EXPECT_EQ(text.str(), std::string(200000, 'n'));
  EXPECT_EQ(mode, mode_t(0600));
  EXPECT_EQ(left, std::vector<std::string>{"real"});
  EXPECT_EQ(get("temp"), "<none>");
  EXPECT_TRUE(fs::is_symlink(dir + "target"));
}

// The owner passes where the process may give files away (it may when it runs as root).
TEST_F(replace_file_test, the_owner_passes_where_the_process_may_set_it) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give files away";
  put("target", "old");
  ASSERT_EQ(chown((dir + "target").c_str(), 4321, 4322), 0);
  put("temp", "new");
  ASSERT_TRUE(replace_file(dir + "temp", dir + "target"));
  struct stat st;
  ASSERT_EQ(stat((dir + "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid_t(4321));
  EXPECT_EQ(st.st_gid, gid_t(4322));
}

// A child process that names files for removal, says it is ready on a pipe and waits; the
// signal then ends it. Returns the child's wait status. With nested, a second job begins and
// ends inside the first before the files are named. A child that ignored the signal first must
// outlive it: it answers a second signal (SIGUSR1), sent after it, on the pipe. The child takes
// the second one in by waiting for it (it is blocked otherwise), and the first, pending by then,
// has its handler run before that wait returns: whatever the first signal does (end the child,
// remove its files) is done before the answer, however long the child waited for the processor.
int run_until_signal(const std::string& dir, int sig, bool ignore_first, bool end_job_first,
                     bool nested = false) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, ignore_first ? SIG_IGN : SIG_DFL);
    sigset_t second;
    sigemptyset(&second);
    sigaddset(&second, SIGUSR1);
    if (ignore_first) sigprocmask(SIG_BLOCK, &second, nullptr);
    begin_signal_cleanup();
    if (nested) {
      begin_signal_cleanup();
      end_signal_cleanup();
    }
    fs::create_directory(dir + "chunks");
    cleanup_folder_on_signal(dir + "chunks", "temp_bk.");
    for (int n = 1; n <= 12; n++) {
      cleanup_numbered_on_signal(n);
      std::ofstream(dir + "chunks/temp_bk." + std::to_string(n)) << n;
    }
    std::ofstream(dir + "book.tmp1") << "partial";
    const int slot = cleanup_file_on_signal(dir + "book.tmp1");
    std::ofstream(dir + "book.tmp2") << "partial";
    forget_file_on_signal(cleanup_file_on_signal(dir + "book.tmp2"));
    if (slot < 0) _exit(3);
    if (end_job_first) end_signal_cleanup();
    if (write(ready[1], "r", 1) != 1) _exit(4);
    for (int i = 0; i < 600; i++) {
      if (!ignore_first) {
        pause();
        continue;
      }
      const timespec minute = {60, 0};
      if (sigtimedwait(&second, nullptr, &minute) == SIGUSR1 && write(ready[1], "a", 1) != 1)
        _exit(5);
    }
    _exit(0);
  }
  close(ready[1]);
  char c;
  const bool got = read(ready[0], &c, 1) == 1;
  kill(child, sig);
  int status = 0;
  if (got && ignore_first) {
    kill(child, SIGUSR1);
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "an ignored signal ended the job";
    kill(child, SIGKILL);
  }
  close(ready[0]);
  waitpid(child, &status, 0);
  return status;
}

// Every signal that ends a process by default and tells of no fault of the program's own: an
// output closed under the program (PIPE), a quit key (QUIT), a user's or a system's signal, a
// timer, a limit reached, and the real-time signals.
TEST_F(replace_file_test, a_signal_during_a_job_removes_its_files_and_ends_the_process) {
  struct signal_case { int sig; bool ignored, job_ended; bool removed; int ended_by; bool nested; };
  const signal_case cases[] = {
      {SIGTERM, false, false, true, SIGTERM, false},
      {SIGHUP, false, false, true, SIGHUP, false},
      {SIGQUIT, false, false, true, SIGQUIT, false},
      {SIGPIPE, false, false, true, SIGPIPE, false},
      {SIGINT, false, false, true, SIGINT, false},
      {SIGALRM, false, false, true, SIGALRM, false},
      {SIGUSR1, false, false, true, SIGUSR1, false},
      {SIGUSR2, false, false, true, SIGUSR2, false},
      {SIGXCPU, false, false, true, SIGXCPU, false},
      {SIGXFSZ, false, false, true, SIGXFSZ, false},
      {SIGVTALRM, false, false, true, SIGVTALRM, false},
      {SIGPROF, false, false, true, SIGPROF, false},
      {SIGIO, false, false, true, SIGIO, false},
      {SIGRTMIN, false, false, true, SIGRTMIN, false},
      {SIGRTMAX, false, false, true, SIGRTMAX, false},
      {SIGTERM, false, false, true, SIGTERM, true},   // a job that began and ended inside
      {SIGHUP, true, false, false, SIGKILL, false},   // an ignored hang-up stays ignored
      {SIGTERM, false, true, false, SIGTERM, false},  // after the job nothing is removed
  };
  for (const signal_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.sig << (c.ignored ? " ignored" : "")
                                    << (c.job_ended ? " after the job" : "")
                                    << (c.nested ? " after a job inside" : ""));
    fs::remove_all(dir);
    fs::create_directory(dir);
    const int status = run_until_signal(dir, c.sig, c.ignored, c.job_ended, c.nested);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.ended_by);
    EXPECT_EQ(fs::exists(dir + "chunks"), !c.removed);
    EXPECT_EQ(fs::exists(dir + "book.tmp1"), !c.removed);
    EXPECT_TRUE(fs::exists(dir + "book.tmp2"));  // named, then forgotten
  }
}

// A settings file is read whole when it is a file or a device (a device that never ends up to
// the limit and one byte more); nothing under the name is told from something that cannot be
// read, which comes with its reason. A FIFO without a writer is refused at once: were it opened
// to be read, the test would wait for the alarm.
using settings_file_test = replace_file_test;

TEST_F(settings_file_test, what_is_no_readable_file_is_told_apart_and_nothing_waits) {
  put("plain", "LOG 1\n");
  fs::create_directory(dir + "folder");
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir + "fifo", dir + "to-fifo");
  fs::create_symlink(dir + "nothing", dir + "to-nothing");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir + "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct read_case {
    const char* name;
    settings_status status;
    std::string text_or_reason;
  };
  const read_case cases[] = {
      {"plain", SETTINGS_READ, "LOG 1\n"},
      {"missing", SETTINGS_MISSING, ""},
      {"plain/below", SETTINGS_MISSING, ""},
      {"to-nothing", SETTINGS_MISSING, ""},
      {"folder", SETTINGS_UNREADABLE, std::strerror(EISDIR)},
      {"fifo", SETTINGS_UNREADABLE, "a FIFO, not a file"},
      {"to-fifo", SETTINGS_UNREADABLE, "a FIFO, not a file"},
      {"socket", SETTINGS_UNREADABLE, "a socket, not a file"},
  };
  alarm(20);
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "old", reason;
    const settings_status status = read_settings_file(dir + c.name, &text, &reason);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(status == SETTINGS_READ ? text : status == SETTINGS_UNREADABLE ? reason : "",
              c.text_or_reason);
  }
  std::string zeros, reason;
  EXPECT_EQ(read_settings_file("/dev/zero", &zeros, &reason, 100), SETTINGS_READ);
  EXPECT_EQ(zeros, std::string(101, '\0'));
  alarm(0);
  close(sock);
}

// A file the user may not read is refused with the system's reason, also for root's tests: the
// reading runs in a child that has given up root.
TEST_F(settings_file_test, a_file_that_may_not_be_read_is_refused_with_its_reason) {
  put("denied", "LOG 1\n");
  ASSERT_EQ(chmod((dir + "denied").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string text, reason;
    const settings_status status = read_settings_file(dir + "denied", &text, &reason);
    _exit(status == SETTINGS_UNREADABLE && reason == std::strerror(EACCES) && text.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs f in a child process whose files may not grow past limit bytes, so that a write fails
// half-way as on a full disk; the child's exit status, or -1.
template <class F>
int with_file_size_limit(rlim_t limit, F f) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    _exit(f());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(replace_file_test, a_whole_file_replaces_the_old_one_and_a_failed_write_leaves_it_whole) {
  // A file of the user's that has the name a fixed temporary name would have stays as it is.
  put("notes", "old notes");
  put("notes.tmp", "the user's own");
  std::string error;
  ASSERT_TRUE(write_whole_file(dir + "notes", "new notes", false, &error)) << error;
  EXPECT_EQ(get("notes"), "new notes");
  EXPECT_EQ(get("notes.tmp"), "the user's own");

  const std::string big(4096, 'x');
  const std::string path = dir + "notes";
  EXPECT_EQ(with_file_size_limit(100, [&] {
              std::string why;
              const bool written = write_whole_file(path, big, true, &why);
              return !written && why.find("cannot write " + path + ": ") == 0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(get("notes"), "new notes");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

// A signal from outside while the temporary file is being written (the write stopped at a file
// size limit, where the signal is sent) removes the temporary file, leaves the old file whole,
// and ends the process by that signal.
TEST_F(replace_file_test, the_whole_file_writer_stopped_before_its_rename_leaves_nothing) {
  const std::string old = "the user's old score file\n";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    fs::remove_all(dir);
    fs::create_directory(dir);
    put("score.par", old);
    const std::string path = dir + "score.par";
    const int status = stop_in_a_write(4096, sig, [&] {
      std::string error;
      write_whole_file(path, std::string(1 << 16, 'n'), true, &error);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(get("score.par"), old);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"score.par"});
  }
}

// As a normal user, the writer does what the shell would: it refuses a file the user may not
// write, with the reason, and leaves it as it is; it writes a file the user may write in a
// folder where the user may not make files (or may not replace another's file) in place,
// keeping its owner, mode and identity; it takes every name the system takes, up to the longest
// (a temporary name beside it stays within the folder's limit). An in-place write that cannot
// have its room (a file size limit, as on a full disk) leaves the file whole.
TEST_F(replace_file_test, a_normal_user_writes_what_the_shell_would_and_nothing_else) {
  struct user_case {
    const char* what;
    std::string name;     // in the folder "f"
    mode_t folder_mode;   // of "f", which the user owns unless others_file
    const char* old;      // the file's bytes before, or null for none
    mode_t mode;          // its mode
    bool others_file;     // the file and folder belong to root, not to the user (root only)
    rlim_t size_limit;    // 0: none
    bool written;
    const char* error;    // the message's beginning and reason, around the file's name
    const char* reason;
  };
  const std::string new_text = "the new contents, longer than the old ones\n";
  const user_case cases[] = {
      {"a file of mode 444", "game.sgf", 0755, "old game", 0444, false, 0, false, "cannot write ",
       "Permission denied"},
      {"a file in a folder the user may not write", "game.sgf", 0555, "old game", 0644, false, 0,
       true, "", ""},
      {"a long file in such a folder", "game.sgf", 0555,
       "a game longer than the new one, and its tail is cut off in place\n", 0600, false, 0, true,
       "", ""},
      {"a new file in such a folder", "game.sgf", 0555, nullptr, 0, false, 0, false,
       "cannot create ", "Permission denied"},
      {"another's writable file in a shared folder", "game.sgf", 01777, "old game", 0666, true, 0,
       true, "", ""},
      {"in place without room", "game.sgf", 0555, "old game", 0644, false, 20, false,
       "cannot write ", "File too large"},
      {"a name of 243 characters", std::string(239, 'k') + ".sgf", 0755, "old game", 0644, false,
       0, true, "", ""},
      {"a name of 250 characters", std::string(246, 'k') + ".sgf", 0755, nullptr, 0, false, 0,
       true, "", ""},
      {"a name of 255 characters", std::string(251, 'k') + ".sgf", 0755, "old game", 0644, false,
       0, true, "", ""},
  };
  const normal_user_folder top;
  ASSERT_FALSE(top.path().empty());
  for (const user_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.others_file && geteuid() != 0) continue;  // only root can set up another's file
    const std::string folder = top.path() + "/f";
    const std::string path = folder + "/" + c.name;
    fs::remove_all(folder);
    ASSERT_TRUE(fs::create_directory(folder));
    if (c.old) {
      std::ofstream(path, std::ios::binary) << c.old;
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
      ASSERT_TRUE(c.others_file || give_to_normal_user(path));
    }
    ASSERT_TRUE(c.others_file || give_to_normal_user(folder));
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    struct stat before = {};
    ASSERT_TRUE(!c.old || stat(path.c_str(), &before) == 0);
    const child_result r = run_as_normal_user([&] {
      if (c.size_limit) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.size_limit, c.size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
      }
      std::string error;
      return write_whole_file(path, new_text, false, &error) ? std::string("written") : error;
    });
    if (!r.ran) GTEST_SKIP() << r.text;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    if (c.written) {
      EXPECT_EQ(r.text, "written");
      EXPECT_EQ(bytes_of(path), new_text);
    } else {
      EXPECT_EQ(r.text, c.error + path + ": " + c.reason);
      EXPECT_EQ(bytes_of(path), c.old ? c.old : "<none>");
    }
    struct stat after = {};
    if (c.old) {
      ASSERT_EQ(stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      // Written in place where the folder kept it from being replaced.
      if (c.folder_mode != 0755) {
        EXPECT_EQ(after.st_ino, before.st_ino);
      }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, c.old || c.written ? std::vector<std::string>{c.name}
                                       : std::vector<std::string>{});
  }
}

// A path as long as the system takes (each of its names within the folder's limit) is written
// as a new file and over an old one: the temporary name beside it is cut so that its path keeps
// within that length too.
TEST_F(replace_file_test, a_path_as_long_as_the_system_takes_is_written) {
  for (size_t length : {size_t(PATH_MAX) - 10, size_t(PATH_MAX) - 1}) {
    SCOPED_TRACE(length);
    std::string folder = dir + "long";
    while (folder.size() + 1 + 240 < length) folder += "/" + std::string(200, 'd');
    const std::string name(length - folder.size() - 1, 'g');
    ASSERT_LE(name.size(), 255u);
    ASSERT_TRUE(fs::create_directories(folder));
    const std::string path = folder + "/" + name;
    for (const char* text : {"the first contents", "the second"}) {
      std::string error;
      EXPECT_TRUE(write_whole_file(path, text, false, &error)) << error;
      EXPECT_EQ(bytes_of(path), text);
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{name});
    }
    fs::remove_all(dir + "long");
  }
}

TEST_F(replace_file_test, a_saved_game_that_cannot_be_written_leaves_the_old_file_whole) {
  const std::string old = "[Event: an earlier game ]\n" + std::string(300, ' ') + "1-0";
  put("game.txt", old);
  const std::string path = dir + "game.txt";
  EXPECT_EQ(with_file_size_limit(40, [&] {
              return write_game(path.c_str(), "Event", "Date", "White", "Black") == 0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(get("game.txt"), old);
  ASSERT_EQ(write_game(path.c_str(), "Event", "Date", "White", "Black"), 1);
  EXPECT_EQ(get("game.txt").rfind("[Event: Event ]", 0), 0u);
}

}  // namespace
