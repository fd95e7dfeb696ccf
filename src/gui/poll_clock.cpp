#include "gui/poll_clock.h"

#include <chrono>

namespace {

bool running = false;
bool have_last = false;
std::chrono::steady_clock::time_point last;
int64_t longest = 0;
int64_t polls = 0;

}  // namespace

void poll_clock_start() {
  running = true;
  have_last = false;
  longest = 0;
  polls = 0;
}

void poll_clock_stop() { running = false; }

void poll_clock_tick() {
  if (!running) return;
  const auto now = std::chrono::steady_clock::now();
  if (have_last) {
    const int64_t gap = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
    if (gap > longest) longest = gap;
  }
  last = now;
  have_last = true;
  polls++;
}

int64_t poll_clock_longest_gap_us() { return longest; }
int64_t poll_clock_polls() { return polls; }
