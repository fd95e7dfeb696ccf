// Helpers of the test-suite runner's tests: a temporary folder and a run of the engine's `test`
// argument.
#ifndef CORVANE_TESTS_XBOARD_SUITE_HELPERS_H
#define CORVANE_TESTS_XBOARD_SUITE_HELPERS_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../e2e/engine_driver.h"

namespace suite_test {

// A fresh folder for one test, removed at the end.
struct temp_dir {
  std::string path;
  temp_dir() {
    char name[] = "/tmp/corvane-suite-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~temp_dir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name)) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Runs `corvane test suite results seconds` in dir and returns its output.
inline std::string run_suite(const temp_dir& dir, const std::string& suite, const std::string& results,
                             const std::string& seconds, int* status = nullptr) {
  engine_driver engine(CORVANE_BINARY, {"test", suite, results, seconds}, dir.path);
  engine.close_input();
  const int rc = engine.wait_exit(600);
  if (status) *status = rc;
  return engine.output();
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"m1\";\n";

}  // namespace suite_test

#endif
