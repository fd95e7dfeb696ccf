// The console program's start-up driven from outside: a program started by a long path finds
// the files beside it, and an interrupt at any moment of start-up is ignored.
#include <unistd.h>

#include <gtest/gtest.h>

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

class console_start : public engine_folder_test {
 protected:
  console_start() : engine_folder_test("corvane") {}
};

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

// The interrupt signal is ignored from the first instruction of main on: sent at several
// moments of a start-up made long by building the small tablebases, it never ends the program,
// which then answers. The moments count from the program file's start; the first is late enough
// that the loader (and in the sanitizer build its runtime), which run before main and leave the
// signal at its default, are done.
TEST_F(console_start, the_interrupt_signal_during_start_up_does_not_end_the_program) {
  if (!is_program_file(CORVANE_BINARY))
    GTEST_SKIP() << CORVANE_BINARY << " is a script that starts the program; a signal ends it";
  fs::create_directories(dir_ + "/tb");
  write_file("tb/corvane.tb", "");
  write_file("search.par", "LOG 0\n");
  for (int delay_ms : {25, 50, 100, 200}) {
    SCOPED_TRACE(delay_ms);
    auto e = start({"xb"});
    ASSERT_TRUE(wait_for_exec(e->pid(), CORVANE_BINARY)) << "the program did not start";
    usleep(useconds_t(delay_ms) * 1000);
    e->signal_engine(SIGINT);
    EXPECT_EQ(e->ask("ping 1", "pong 1\n", 30), "pong 1\n") << e->output();
    quit(*e);
  }
}

}  // namespace
