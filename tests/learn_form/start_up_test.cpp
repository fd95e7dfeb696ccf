// The learning program's settings files driven from outside: a score file it cannot read is
// reported and never replaced (checked as a user who may not read it), one that is a FIFO is
// refused without waiting, a failed write of the score file is a line of its own before the
// move, a program started by a long path keeps its score file beside itself, and an interrupt
// during start-up is ignored.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "engine_folder.h"
#include "exec_wait.h"

namespace fs = std::filesystem;

namespace {

const char WHITE1[] = "White-To-Move[1]: ";
// Black to move: the pawn's step is its only move, and the queen then mates on g7 or f8, so the
// search sees the engine mated and learning runs before the move is sent.
const char MATED[] = "setboard 7k/5Q2/6K1/1p6/8/8/8/8 b - - 0 1";
const char UNREAD[] = "Error(SCORES_FILE not read, using defaults; learning will not write it)\n";
const char UNWRITTEN[] =
    "Error(NoScoreFile--the SCORES_FILE that could not be read is left as it is)\n";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class learning_start : public engine_folder_test {
 protected:
  learning_start() : engine_folder_test("corvane-learn") {}

  // Starts the program in xboard mode through the words of runner before it ("" for none) and
  // waits for its feature block.
  std::unique_ptr<engine_driver> start_xb(const std::vector<std::string>& runner = {}) {
    std::vector<std::string> args(runner.begin() + (runner.empty() ? 0 : 1), runner.end());
    args.push_back(program());
    args.push_back("xb");
    std::unique_ptr<engine_driver> e =
        runner.empty() ? start({"xb"})
                       : std::make_unique<engine_driver>(runner[0], args, dir_,
                                                         std::vector<std::string>{},
                                                         engine_driver::as_given);
    EXPECT_FALSE(e->ask("protover 2", "feature done=1\n").empty()) << e->output();
    return e;
  }
  // Plays the mated position: the search learns, then sends its move.
  static void play_mated(engine_driver& e) {
    e.send("new");
    e.send("force");
    e.send(MATED);
    EXPECT_FALSE(e.ask("go", "move b4\n").empty()) << e.output();
  }
};

// The words that run a program as a user other than root, for a test run by root: nobody, through
// setpriv or runuser. Empty when the test does not run as root (it is such a user itself);
// *why says why not when root has neither.
std::vector<std::string> normal_user_runner(const std::string& program, std::string* why) {
  if (geteuid() != 0) return {};
  const std::vector<std::vector<std::string>> runners = {
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"},
      {"/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"},
      {"/usr/sbin/runuser", "-u", "nobody", "--"},
      {"/sbin/runuser", "-u", "nobody", "--"},
  };
  for (const std::vector<std::string>& r : runners) {
    if (access(r[0].c_str(), X_OK) != 0) continue;
    std::string probe;
    for (const std::string& w : r) probe += "'" + w + "' ";
    probe += "test -x '" + program + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return r;
  }
  *why = "the test runs as root, and neither setpriv nor runuser lets nobody start " + program;
  return {"-"};
}

// A score file the user may not read is reported with its reason; the run keeps the built-in
// weights, and learning leaves the file alone and says so, in a folder where the user could
// replace it: its bytes, owner and mode stay. A parameter file the user may not read is named
// with its reason likewise.
TEST_F(learning_start, a_score_file_the_user_may_not_read_is_never_replaced) {
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  // A copy of the program in the open folder, since the build's folder may be closed to others
  // (a checkout in a folder of root's own).
  fs::remove(program());
  fs::copy_file(CORVANE_BINARY, program());
  fs::permissions(program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  std::string why;
  const std::vector<std::string> runner = normal_user_runner(program(), &why);
  if (runner.size() == 1) GTEST_SKIP() << why;
  write_file("search.par", "SCORE_LEARNING 1\n");
  const std::string score = dir_ + "/score.par";
  const std::string kept = "# the user's learned values\n" +
                           read_file(std::string(CORVANE_TEST_DATA) + "/score-defaults.par");
  write_file("score.par", kept);
  ASSERT_EQ(chmod(score.c_str(), 0), 0);
  struct stat before;
  ASSERT_EQ(stat(score.c_str(), &before), 0);
  {
    auto e = start_xb(runner);
    play_mated(*e);
    e->send("quit");
    EXPECT_EQ(e->wait_exit(), 0);
    EXPECT_EQ(e->output().rfind("Error(Can't read SCORES_FILE " + score +
                                    ": Permission denied)\n" + UNREAD,
                                0),
              0u)
        << e->output();
    EXPECT_NE(e->output().find(std::string(UNWRITTEN) + "move b4\n"), std::string::npos)
        << e->output();
  }
  struct stat after;
  ASSERT_EQ(stat(score.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(chmod(score.c_str(), 0600), 0);
  EXPECT_TRUE(read_file(score) == kept) << "the file's bytes changed";
  EXPECT_FALSE(fs::exists(score + ".tmp"));

  ASSERT_EQ(chmod((dir_ + "/search.par").c_str(), 0), 0);
  auto e = start_xb(runner);
  e->send("quit");
  EXPECT_EQ(e->wait_exit(), 0);
  EXPECT_EQ(e->output().rfind("Error(Can't read parameter file " + dir_ +
                                  "/search.par: Permission denied)\n",
                              0),
            0u)
      << e->output();
}

// A FIFO with no writer in the score file's place is refused at once, named with its reason.
TEST_F(learning_start, a_score_file_that_is_a_fifo_is_refused_without_waiting) {
  write_file("search.par", "LOG 0\n");
  ASSERT_EQ(mkfifo((dir_ + "/score.par").c_str(), 0600), 0);
  auto e = start();
  ASSERT_FALSE(e->expect(WHITE1).empty()) << e->output();
  EXPECT_EQ(e->output().rfind("Error(Can't read SCORES_FILE " + dir_ +
                                  "/score.par: a FIFO, not a file)\n" + UNREAD + "\nCorvane",
                              0),
            0u)
      << e->output();
  quit(*e);
}

// A score file that cannot be written after learning is said on a line of its own: the move
// that follows is read as a move.
TEST_F(learning_start, a_failed_score_file_write_and_the_move_after_it_are_two_lines) {
  // A score file named by a path so long that no temporary name beside it is a path the system
  // takes (a path is at most 4095 bytes): the program runs as "./corvane-learn", its folder
  // "./", and the name is "./" repeated, then "score.par", 4093 bytes in all.
  std::string dots;
  for (int i = 0; i < 2041; i++) dots += "./";
  const std::string long_path = "./" + dots + "score.par";
  struct write_case {
    const char* what;
    bool folder_as_file;  // the score file itself is a folder, else its temporary file is none
    std::string said;
  };
  const write_case cases[] = {
      {"the temporary file cannot be made", false,
       "Error(NoScoreFile--cannot create " + long_path + ": File name too long)\n"},
      {"the score file could not be read", true, UNWRITTEN},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/score.par");
    std::unique_ptr<engine_driver> e;
    if (c.folder_as_file) {
      write_file("search.par", "SCORE_LEARNING 1\n");
      fs::create_directory(dir_ + "/score.par");
      e = start_xb();
    } else {
      write_file("search.par", "SCORE_LEARNING 1\nSCORES_FILE " + dots + "score.par\n");
      write_file("score.par", read_file(std::string(CORVANE_TEST_DATA) + "/score-defaults.par"));
      e = std::make_unique<engine_driver>("./corvane-learn", std::vector<std::string>{"xb"}, dir_,
                                          std::vector<std::string>{}, engine_driver::as_given);
      EXPECT_FALSE(e->ask("protover 2", "feature done=1\n").empty()) << e->output();
    }
    play_mated(*e);
    EXPECT_NE(e->output().find(c.said + "move b4\n"), std::string::npos) << e->output();
    quit(*e);
  }
}

// The program folder is the whole path up to its last separator: started from elsewhere by a
// path of over 200 characters, the program reads the search.par beside it and writes its new
// score file there, not into a folder above.
TEST_F(learning_start, a_program_started_by_a_long_path_keeps_its_files_beside_itself) {
  const std::string folder = dir_ + "/" + std::string(60, 'a') + "/" + std::string(60, 'b') +
                             "/" + std::string(60, 'c');
  fs::create_directories(folder);
  fs::create_symlink(CORVANE_BINARY, folder + "/corvane-learn");
  ASSERT_GT(folder.size() + 14, 200u);
  write_file(folder.substr(dir_.size() + 1) + "/search.par", "LOG 0\n");
  engine_driver e(folder + "/corvane-learn", {}, dir_, {}, engine_driver::as_given);
  ASSERT_FALSE(e.expect(WHITE1).empty()) << e.output();
  EXPECT_EQ(e.output().find("NoParFile"), std::string::npos) << e.output();
  quit(e);
  EXPECT_TRUE(fs::is_regular_file(folder + "/score.par"));
  for (std::string above = folder; above.size() > dir_.size();) {
    above = fs::path(above).parent_path().string();
    EXPECT_FALSE(fs::exists(above + "/score.par")) << above;
  }
}

// The interrupt signal is ignored from the first instruction of main on: the program sets it
// aside before its start-up (made long by building the small tablebases) has printed a word,
// and sent at several moments from then on, it never ends the program, which then answers. The
// moments count from the state /proc shows once main has set the signal aside, not from exec:
// on a busy machine the loader (and in the sanitizer build its runtime), which leave the signal
// at its default, can take longer than any fixed moment.
TEST_F(learning_start, the_interrupt_signal_during_start_up_does_not_end_the_program) {
  if (!is_program_file(CORVANE_BINARY))
    GTEST_SKIP() << CORVANE_BINARY << " is a script that starts the program; a signal ends it";
  if (!shows_ignored_signals())
    GTEST_SKIP() << "this system shows no ignored signals in /proc/<pid>/status";
  fs::create_directories(dir_ + "/tb");
  write_file("tb/corvane.tb", "");
  write_file("search.par", "LOG 0\n");
  write_file("score.par", read_file(std::string(CORVANE_TEST_DATA) + "/score-defaults.par"));
  for (int delay_ms : {0, 25, 50, 100, 200}) {
    SCOPED_TRACE(delay_ms);
    auto e = start();
    ASSERT_TRUE(wait_for_exec(e->pid(), CORVANE_BINARY)) << "the program did not start";
    ASSERT_TRUE(wait_for_ignored_signal(e->pid(), SIGINT)) << "SIGINT is never ignored";
    // The banner is the first text of a console start, printed once start-up is done.
    ASSERT_EQ(e->pending(0), "") << "SIGINT is ignored only after start-up";
    usleep(useconds_t(delay_ms) * 1000);
    e->signal_engine(SIGINT);
    EXPECT_FALSE(e->expect(WHITE1).empty()) << e->output();
    EXPECT_EQ(e->ask("ping 1", "pong 1\n"), "pong 1\n") << e->output();
    quit(*e);
  }
}

}  // namespace
