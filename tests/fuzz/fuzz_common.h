// Shared checks of the fuzz targets: whatever a position came from, its derived state must agree
// with the board, and every generated move must make, print and read back consistently.
#ifndef CORVANE_FUZZ_COMMON_H
#define CORVANE_FUZZ_COMMON_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "board/position.h"
#include "search/tree.h"

inline void fuzz_fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A file name of this process in the temporary folder: stem, the process number, ".dat".
inline std::string fuzz_temp_file(const char* stem) {
  const std::string name = stem + std::to_string(getpid()) + ".dat";
  return (std::filesystem::temp_directory_path() / name).string();
}

inline tree_search& fuzz_tree() {
  static tree_search* ts = new tree_search();
  return *ts;
}

// Makes every generated move of p, checks each legal child, and round-trips its SAN text.
inline void fuzz_check_moves(position& p) {
  if (!position_is_ok(p)) fuzz_fail("position state differs from the board");
  static move_list list;
  p.allmoves(&list, &fuzz_tree());
  int legal = 0;
  for (int i = 0; i < list.count; i++) {
    position child = p;
    if (!child.exec_move(list.mv[i].m, 0)) continue;
    legal++;
    if (!position_is_ok(child)) fuzz_fail("incremental state differs after a move");
    char text[16];
    std::memset(text, 0, sizeof text);
    p.print_move(list.mv[i].m, text, &fuzz_tree());
    if (text[sizeof text - 1] != 0) fuzz_fail("move text too long");
    if (p.parse_move(text, &fuzz_tree()) != list.mv[i].m) fuzz_fail("SAN does not read back");
  }
  position copy = p;
  int end = copy.in_check_mate();
  if ((legal == 0) != (end != 0)) fuzz_fail("mate test disagrees with the move list");
}

#endif
