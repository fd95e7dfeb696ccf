// The console program's start-up driven from outside: a parameter file that cannot be read (a
// folder, a FIFO without a writer) is reported and passed over without waiting, a program started
// by a long path finds the files beside it, and an interrupt at any moment of start-up is ignored.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine_driver.h"
#include "engine_folder.h"
#include "exec_wait.h"

namespace fs = std::filesystem;

namespace {

const char NO_PAR[] = "Error(NoParFile--Using defaults)";
const char WHITE1[] = "White-To-Move[1]: ";
const char SIZES_64[] = "Hash size = 524288 buckets of 4 entries, 50331648 bytes\n";
const char SIZES_16[] = "Hash size = 131072 buckets of 4 entries, 12582912 bytes\n";

// A Windows build (run under wine, CORVANE_TEST_CRLF=1) has no FIFOs and takes no signals.
bool windows_build() {
  const char* crlf = std::getenv("CORVANE_TEST_CRLF");
  return crlf != nullptr && std::string(crlf) == "1";
}

class console_start : public engine_folder_test {
 protected:
  console_start() : engine_folder_test("corvane") {}
};

// What stands in the program folder's place of search.par but cannot be read is named with its
// reason; the working folder's file is read all the same, and without one the defaults hold
// (no missing-file message: a file is there). A FIFO with no writer is refused at once.
TEST_F(console_start, a_parameter_file_that_cannot_be_read_is_reported_and_passed_over) {
  struct unreadable_case {
    const char* what;
    std::string reason;
  };
  const unreadable_case cases[] = {
      {"folder", std::strerror(EISDIR)},
      {"fifo", "a FIFO, not a file"},
  };
  fs::create_directory(dir_ + "/work");
  for (const unreadable_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (windows_build() && std::string(c.what) == "fifo") continue;
    fs::remove_all(dir_ + "/search.par");
    if (std::string(c.what) == "folder")
      fs::create_directory(dir_ + "/search.par");
    else
      ASSERT_EQ(mkfifo((dir_ + "/search.par").c_str(), 0600), 0);
    // The program names the file as it found it: under wine by its Windows path.
    const std::string head = "Error(Can't read parameter file ";
    const std::string said = "search.par: " + c.reason + ")\n\nCorvane";
    write_file("work/search.par", "HASH 64\n");
    {
      auto e = start({}, dir_ + "/work");
      ASSERT_FALSE(e->expect(WHITE1).empty()) << e->output();
      EXPECT_EQ(e->output().rfind(head, 0), 0u) << e->output();
      EXPECT_EQ(e->output().find(said), e->output().find('\n') - said.find('\n')) << e->output();
      EXPECT_NE(e->output().find(SIZES_64), std::string::npos) << e->output();
      quit(*e);
    }
    fs::remove(dir_ + "/work/search.par");
    auto e = start({}, dir_ + "/work");
    ASSERT_FALSE(e->expect(WHITE1).empty()) << e->output();
    EXPECT_EQ(e->output().rfind(head, 0), 0u) << e->output();
    EXPECT_EQ(e->output().find(said), e->output().find('\n') - said.find('\n')) << e->output();
    EXPECT_EQ(e->output().find(NO_PAR), std::string::npos) << e->output();
    EXPECT_NE(e->output().find(SIZES_16), std::string::npos) << e->output();
    quit(*e);
  }
}

// The program folder is the whole path up to its last separator, however long: a program
// started from elsewhere by a path of over 200 characters reads the search.par beside it.
TEST_F(console_start, a_program_started_by_a_long_path_finds_its_parameter_file) {
  const std::string folder = dir_ + "/" + std::string(60, 'a') + "/" + std::string(60, 'b') +
                             "/" + std::string(60, 'c');
  fs::create_directories(folder);
  fs::create_symlink(CORVANE_BINARY, folder + "/corvane");
  write_file(folder.substr(dir_.size() + 1) + "/search.par", "HASH 64\n");
  ASSERT_GT(folder.size() + 8, 200u);
  engine_driver e(folder + "/corvane", {}, dir_, {}, engine_driver::as_given);
  ASSERT_FALSE(e.expect(WHITE1).empty()) << e.output();
  EXPECT_EQ(e.output().find(NO_PAR), std::string::npos) << e.output();
  EXPECT_NE(e.output().find(SIZES_64), std::string::npos) << e.output();
  quit(e);
}

// The interrupt signal is ignored from the first instruction of main on: the program sets it
// aside before its start-up (made long by building the small tablebases) has printed a word,
// and sent at several moments from then on, it never ends the program, which then answers. The
// moments count from the state /proc shows once main has set the signal aside, not from exec:
// on a busy machine the loader (and in the sanitizer build its runtime), which leave the signal
// at its default, can take longer than any fixed moment.
TEST_F(console_start, the_interrupt_signal_during_start_up_does_not_end_the_program) {
  if (!is_program_file(CORVANE_BINARY))
    GTEST_SKIP() << CORVANE_BINARY << " is a script that starts the program; a signal ends it";
  if (!shows_ignored_signals())
    GTEST_SKIP() << "this system shows no ignored signals in /proc/<pid>/status";
  fs::create_directories(dir_ + "/tb");
  write_file("tb/corvane.tb", "");
  write_file("search.par", "LOG 0\n");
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

// What the start-up opens besides its settings files never holds it: a FIFO that no program
// reads or writes, standing in the place of the tablebase marker or of the log named run.log, is
// passed over at once (the log as one that cannot be opened, which is said), and the program
// answers.
TEST_F(console_start, a_fifo_among_the_files_opened_at_start_up_holds_nothing) {
  if (windows_build()) GTEST_SKIP() << "a Windows build has no FIFOs";
  struct fifo_case {
    const char* what;
    const char* fifo;
    const char* par;
    const char* said;  // the line that must be said, or null
  };
  const fifo_case cases[] = {
      {"tablebase marker", "tb/corvane.tb", "LOG 0\n", nullptr},
      {"log appended to", "run.log", "LOG 1\nMAX_LOGS 1\n", "Error(Can't open logging file!)\n"},
      {"log emptied", "run.log", "LOG 1\nMAX_LOGS -1\n", "Error(Can't open logging file!)\n"},
  };
  fs::create_directories(dir_ + "/tb");
  for (const fifo_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(mkfifo((dir_ + "/" + c.fifo).c_str(), 0600), 0);
    write_file("search.par", c.par);
    auto e = start({"xb"});
    EXPECT_FALSE(e->ask("ping 1", "pong 1\n").empty()) << e->output();
    if (c.said) {
      EXPECT_NE(e->output().find(c.said), std::string::npos) << e->output();
    }
    quit(*e);
    fs::remove(dir_ + "/" + c.fifo);
  }
}

}  // namespace
