// A test fixture that runs the program under test in a folder of its own: each test gets a fresh
// folder holding a link to the program, so that the program directory (parameter file, logs,
// books) and the working directory are both fresh; the folder goes, with all in it, at the end.
#ifndef CORVANE_TESTS_E2E_ENGINE_FOLDER_H
#define CORVANE_TESTS_E2E_ENGINE_FOLDER_H

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_driver.h"

class engine_folder_test : public ::testing::Test {
 protected:
  // link: the name of the program's link in the folder.
  explicit engine_folder_test(std::string link) : link_(std::move(link)) {}
  void SetUp() override {
    std::string pattern = "/tmp/corvane-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    std::filesystem::create_symlink(CORVANE_BINARY, program());
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // The link to the program in the folder.
  std::string program() const { return dir_ + "/" + link_; }
  // Starts the program with args in cwd ("": the folder).
  std::unique_ptr<engine_driver> start(const std::vector<std::string>& args = {},
                                       const std::string& cwd = "") {
    return std::make_unique<engine_driver>(program(), args, cwd.empty() ? dir_ : cwd,
                                           std::vector<std::string>{}, engine_driver::as_given);
  }
  void write_file(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  // A text file the engine wrote, with LF line ends. A Windows build (CORVANE_TEST_CRLF=1 in the
  // environment) writes CR LF: each of its line ends must be one, and they read back as LF.
  std::string read_text_file(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const char* crlf = std::getenv("CORVANE_TEST_CRLF");
    if (crlf == nullptr || std::string(crlf) != "1") return text;
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        lf += '\n';
        ++i;
        continue;
      }
      EXPECT_NE(text[i], '\n') << name << ": a line end without CR at " << i;
      EXPECT_NE(text[i], '\r') << name << ": a CR without line end at " << i;
      lf += text[i];
    }
    return lf;
  }
  static void quit(engine_driver& e) {
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0);
  }

  std::string dir_;

 private:
  std::string link_;
};

#endif
