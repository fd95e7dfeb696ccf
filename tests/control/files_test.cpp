#include "control/files.h"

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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
// signal then ends it. Returns the child's wait status. A child that ignored the signal first
// must outlive it: it answers a second signal, sent after it, on the pipe. The child takes the
// second one in by waiting for it (it is blocked otherwise), and the first, pending by then, has
// its handler run before that wait returns: whatever the first signal does (end the child,
// remove its files) is done before the answer, however long the child waited for the processor.
int run_until_signal(const std::string& dir, int sig, bool ignore_first, bool end_job_first) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    if (ignore_first) signal(sig, SIG_IGN);
    sigset_t second;
    sigemptyset(&second);
    sigaddset(&second, SIGUSR1);
    sigprocmask(SIG_BLOCK, &second, nullptr);
    begin_signal_cleanup();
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

TEST_F(replace_file_test, a_signal_during_a_job_removes_its_files_and_ends_the_process) {
  struct signal_case { int sig; bool ignored, job_ended; bool removed; int ended_by; };
  const signal_case cases[] = {
      {SIGTERM, false, false, true, SIGTERM},
      {SIGHUP, false, false, true, SIGHUP},
      {SIGHUP, true, false, false, SIGKILL},    // an ignored hang-up stays ignored
      {SIGTERM, false, true, false, SIGTERM},   // after the job nothing is removed
  };
  for (const signal_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.sig << (c.ignored ? " ignored" : "")
                                    << (c.job_ended ? " after the job" : ""));
    fs::remove_all(dir);
    fs::create_directory(dir);
    const int status = run_until_signal(dir, c.sig, c.ignored, c.job_ended);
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
