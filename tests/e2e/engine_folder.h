// A test fixture that runs the program under test in a folder of its own: each test gets a fresh
// folder holding a link to the program, so that the program directory (parameter file, logs,
// books) and the working directory are both fresh; the folder goes, with all in it, at the end.
#ifndef CORVANE_TESTS_E2E_ENGINE_FOLDER_H
#define CORVANE_TESTS_E2E_ENGINE_FOLDER_H

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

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

  std::string dir_;

 private:
  std::string link_;
};

#endif
