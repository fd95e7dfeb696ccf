// Log files: names, exclusive creation, the header, appending and the error line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "control/logs.h"
#include "control/settings.h"
#include "search_fixture.h"

namespace {

// Tests compare whole files with this byte for byte; std::string(HEADER) is what lets a literal be
// joined to it with +.
const char* const HEADER =
    "===============================\n"
    "=\n"
    "= Log file for Corvane v6.70b\n"
    "=\n"
    "===============================\n";

// A file that can't be opened gives an empty string, so a match with non-empty text also proves
// that the file exists.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// lstat looks at the name itself, so a link to nowhere counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A fresh directory used as the program directory; the working directory moves there too, for
// run.log.
class log_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/corvane_logs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::snprintf(exec_path, sizeof exec_path, "%s/", dir_.c_str());
    saved_max_logs_ = MAX_LOGS;
  }
  void TearDown() override {
    close_log();
    logging = 0;
    MAX_LOGS = saved_max_logs_;
    exec_path[0] = 0;
    // Leaves the scratch folder before it is deleted, so that later tests don't start in a removed
    // working directory.
    EXPECT_EQ(chdir(old_cwd_), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // One run's log: opens it, writes text through write_out and closes it; returns the output.
  std::string run(const char* text) {
    // Set on every run, since a failed open_log leaves logging at 0.
    logging = 1;
    const std::string out = capture_stdout([] { open_log(); });
    write_out(text);
    close_log();
    return out;
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
  char old_cwd_[4096];
  int saved_max_logs_ = 100;
};

TEST_F(log_files, numbered_logs_take_the_next_free_name) {
  MAX_LOGS = 100;
  EXPECT_EQ(run("first\n"), "");
  EXPECT_EQ(logging, 1);
  EXPECT_EQ(slurp(path("run_001.log")), std::string(HEADER) + "first\n");
  EXPECT_EQ(run("second\n"), "");
  EXPECT_EQ(slurp(path("run_002.log")), std::string(HEADER) + "second\n");
  EXPECT_EQ(slurp(path("run_001.log")), std::string(HEADER) + "first\n");
}

TEST_F(log_files, names_carry_two_or_three_digits) {
  MAX_LOGS = 200;
  // Each temporary stream creates an empty file and closes it at once. With 001 to 009 taken the
  // run gets 010; the second loop then fills 011 to 099, which leaves 100 as the next name.
  for (int i = 1; i <= 9; i++) std::ofstream(path(("run_00" + std::to_string(i) + ".log").c_str()));
  run("");
  EXPECT_TRUE(exists(path("run_010.log")));
  for (int i = 11; i <= 99; i++) std::ofstream(path(("run_0" + std::to_string(i) + ".log").c_str()));
  run("");
  EXPECT_TRUE(exists(path("run_100.log")));
}

TEST_F(log_files, all_names_taken_gives_the_error_and_no_log) {
  // Both signs allow three numbered names, so with 001 to 003 taken the open must fail rather than
  // go on to 004.
  for (int limit : {3, -3}) {
    SCOPED_TRACE(limit);
    MAX_LOGS = limit;
    for (const char* n : {"run_001.log", "run_002.log", "run_003.log"}) std::ofstream(path(n)) << "old";
    EXPECT_EQ(run("lost\n"), "Error(Can't open logging file!)\n");
    EXPECT_EQ(logging, 0);
    EXPECT_FALSE(exists(path("run_004.log")));
    EXPECT_EQ(slurp(path("run_003.log")), "old");
  }
  // Zero allows no name at all: the open fails although run_004.log is still free.
  MAX_LOGS = 0;
  EXPECT_EQ(run("lost\n"), "Error(Can't open logging file!)\n");
  EXPECT_EQ(logging, 0);
}

// An existing log is never emptied or written through, whatever its permissions, and a link of
// that name (even one to nowhere) is never followed.
TEST_F(log_files, existing_files_and_links_are_never_reused) {
  MAX_LOGS = 100;
  std::ofstream(path("run_001.log")) << "keep";
  // Write-only: a check that tried to read the file would take the name for free, while opening it
  // for writing could still empty it.
  ASSERT_EQ(chmod(path("run_001.log").c_str(), 0200), 0);
  const std::string target = path("elsewhere.txt");
  ASSERT_EQ(symlink(target.c_str(), path("run_002.log").c_str()), 0);
  run("new\n");
  // Makes the file readable again for slurp.
  ASSERT_EQ(chmod(path("run_001.log").c_str(), 0600), 0);
  EXPECT_EQ(slurp(path("run_001.log")), "keep");
  EXPECT_FALSE(exists(target));
  EXPECT_EQ(slurp(path("run_003.log")), std::string(HEADER) + "new\n");
}

TEST_F(log_files, run_log_in_the_working_directory_appends_or_starts_afresh) {
  MAX_LOGS = 1;
  run("one\n");
  run("two\n");
  EXPECT_EQ(slurp(path("run.log")), std::string(HEADER) + "one\n" + HEADER + "two\n");
  // Minus one empties run.log at opening, where one added a second header and text below the
  // first.
  MAX_LOGS = -1;
  run("three\n");
  EXPECT_EQ(slurp(path("run.log")), std::string(HEADER) + "three\n");
}

TEST_F(log_files, text_is_written_as_it_is) {
  MAX_LOGS = 100;
  // The percent signs would be changed or misread if the text were used as a printf format.
  run("100% %s %n %%\n");
  EXPECT_EQ(slurp(path("run_001.log")), std::string(HEADER) + "100% %s %n %%\n");
}

TEST_F(log_files, nothing_is_written_without_logging) {
  MAX_LOGS = 100;
  logging = 0;
  // Called directly, because run would switch logging on.
  EXPECT_EQ(open_log(), 0);
  write_out("x");
  EXPECT_FALSE(exists(path("run_001.log")));
}

}  // namespace
