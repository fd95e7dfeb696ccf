/*
 * Times the gaps between successive polls on a steady clock, keeping the longest since the start
 * and a list for percentiles.
 */
#include "gui/poll_clock.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

bool running = false;
bool have_last = false;
std::chrono::steady_clock::time_point last;
int64_t longest = 0;
int64_t polls = 0;
std::vector<int64_t> gaps;

}  // namespace

void poll_clock_start() {
  running = true;
  // The first poll then only sets last, so time spent stopped is no gap. The list in gaps survives
  // a restart.
  have_last = false;
  longest = 0;
  polls = 0;
}

void poll_clock_clear() { gaps.clear(); }

void poll_clock_stop() { running = false; }

void poll_clock_tick() {
  if (!running) return;
  const auto now = std::chrono::steady_clock::now();
  if (have_last) {
    const int64_t gap = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
    if (gap > longest) longest = gap;
    gaps.push_back(gap);
  }
  last = now;
  have_last = true;
  polls++;
}

int64_t poll_clock_longest_gap_us() { return longest; }
int64_t poll_clock_polls() { return polls; }

int64_t poll_clock_gap_percentile_us(double share) {
  if (gaps.empty()) return 0;
  std::vector<int64_t> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  // Rounds down to a rank: 0.5 of ten gaps gives index 4, the fifth smallest.
  size_t i = size_t(share * double(sorted.size() - 1));
  return sorted[std::min(i, sorted.size() - 1)];
}
