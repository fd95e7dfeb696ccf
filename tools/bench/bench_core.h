// The bench: a fixed set of positions, each searched to a fixed depth from empty tables with the
// book off. Its node total is the behaviour signature of the search and the evaluation.
#ifndef CORVANE_TOOLS_BENCH_BENCH_CORE_H
#define CORVANE_TOOLS_BENCH_BENCH_CORE_H

#include <cstdint>

enum { BENCH_DEPTH = 8 };

extern const char* const BENCH_POSITIONS[];
extern const int BENCH_COUNT;

// Sets the global game up from the first four fields of a FEN record; false when refused.
bool set_position(const char* fen);
// Empty tables and a tree without carried-over state, with the book off and clocks no search
// reaches: a fixed-depth search then depends only on the position and max_depth.
void clear_search_state(int max_depth);

// Searches every bench position to max_depth; prints one line per position when verbose.
// Returns the node total; *seconds gets the time the searches took (table clearing not counted).
uint64_t run_bench(int max_depth, bool verbose, double* seconds);

#endif
