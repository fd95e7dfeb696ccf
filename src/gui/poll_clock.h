// Measures the gaps between the search's polls, for the responsiveness figure of the window
// program: off unless started.
#ifndef CORVANE_GUI_POLL_CLOCK_H
#define CORVANE_GUI_POLL_CLOCK_H

#include <cstdint>

// Starts measuring: the next poll starts the first gap.
void poll_clock_start();
// Stops measuring.
void poll_clock_stop();
// Called by every poll.
void poll_clock_tick();
// The longest gap between two polls since the start, in microseconds, and the number of polls.
int64_t poll_clock_longest_gap_us();
int64_t poll_clock_polls();
// The gap below which the given share (0..1) of all gaps since poll_clock_clear lies, in
// microseconds; and forgetting them.
int64_t poll_clock_gap_percentile_us(double share);
void poll_clock_clear();

#endif
