#include "control/files.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class replace_file_test : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "corvane-files-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir = pattern + "/";
  }
  void TearDown() override {
    for (const char* name : {"target", "temp"}) std::remove((dir + name).c_str());
    rmdir(dir.c_str());
  }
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

}  // namespace
