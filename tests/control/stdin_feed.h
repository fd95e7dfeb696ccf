// Puts a given text on descriptor 0 for the input layer, through a temporary file, and puts the
// original standard input back afterwards.
#ifndef CORVANE_TESTS_CONTROL_STDIN_FEED_H
#define CORVANE_TESTS_CONTROL_STDIN_FEED_H

#include <unistd.h>

#include <cstdio>
#include <string>

#include "control/input.h"

class stdin_feed {
 public:
  explicit stdin_feed(const std::string& text) {
    saved_ = dup(0);
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
    std::rewind(f);
    dup2(fileno(f), 0);
    std::fclose(f);
    input_reset();
  }
  ~stdin_feed() {
    dup2(saved_, 0);
    close(saved_);
    input_reset();
  }
  stdin_feed(const stdin_feed&) = delete;
  stdin_feed& operator=(const stdin_feed&) = delete;

 private:
  int saved_;
};

#endif
