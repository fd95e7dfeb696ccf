// The learning program's start-up driven from outside: a program started by a long path keeps
// its files beside itself, and an interrupt during start-up is ignored.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine_driver.h"
#include "engine_folder.h"
#include "exec_wait.h"

namespace fs = std::filesystem;

namespace {

const char WHITE1[] = "White-To-Move[1]: ";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class learning_start : public engine_folder_test {
 protected:
  learning_start() : engine_folder_test("corvane-learn") {}
};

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

// The interrupt signal is ignored from the first instruction of main on: sent at several
// moments of a start-up made long by building the small tablebases, it never ends the program,
// which then answers. The moments count from the program file's start; the first is late enough
// that the loader (and in the sanitizer build its runtime), which run before main and leave the
// signal at its default, are done.
TEST_F(learning_start, the_interrupt_signal_during_start_up_does_not_end_the_program) {
  fs::create_directories(dir_ + "/tb");
  write_file("tb/corvane.tb", "");
  write_file("search.par", "LOG 0\n");
  write_file("score.par", read_file(std::string(CORVANE_TEST_DATA) + "/score-defaults.par"));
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
