/*
 * Takes the engine from start-up to exit: it sets up, applies the command-line arguments, greets a
 * console user and hands control to the command loop. Arguments are applied before the greeting,
 * so that xb can still suppress it. Both ways out, an argument that ends the run and the loop's
 * return, close the log and the hash tables.
 */
#include <csignal>
#include <cstdio>

#include "board/form.h"
#include "board/position.h"
#include "control/control.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/message_line.h"
#include "control/settings.h"
#include "search/hash.h"

namespace {

void print_table_sizes() {
  // A bucket is counted as 96 bytes, so 1024 buckets are shown as 98304 bytes.
  std::printf("Hash size = %llu buckets of 4 entries, %llu bytes\n",
              static_cast<unsigned long long>(TAB_SIZE), static_cast<unsigned long long>(TAB_SIZE * 96));
  if constexpr (learning_form) {
    // The learning form has no score or cmove table.
    std::printf("Pawn size = %llu individual entries, %llu bytes\n\n",
                static_cast<unsigned long long>(PAWN_SIZE), static_cast<unsigned long long>(PAWN_SIZE * 24));
    return;
  }
  std::printf("Pawn size = %llu individual entries, %llu bytes\n",
              static_cast<unsigned long long>(PAWN_SIZE), static_cast<unsigned long long>(PAWN_SIZE * 24));
  std::printf("Score size = %llu individual entries, %llu bytes\n",
              static_cast<unsigned long long>(SCORE_SIZE), static_cast<unsigned long long>(SCORE_SIZE * 16));
  std::printf("Cmove size = %llu individual entries, %llu bytes\n\n",
              static_cast<unsigned long long>(CMOVE_SIZE), static_cast<unsigned long long>(CMOVE_SIZE * 32));
}

}  // namespace

int main(int argc, char** argv) {
  // An interface's interrupts must not end the engine, not even while it starts.
  std::signal(SIGINT, SIG_IGN);
  start_up(argc > 0 ? argv[0] : nullptr);

  int status = apply_arguments(argc, argv);
  // -1 means carry on; a finished test suite gives 0 and bad test arguments give 1, which become
  // the exit status.
  if (status >= 0) {
    if (logging) logfile.close();
    close_hash();
    return status;
  }

  if (!xboard) {
    std::printf("\nCorvane v%s, a chess engine for the console and xboard interfaces.\n"
                "Free software: it comes with its licence and without any warranty.\n\n",
                VERSION);
    print_table_sizes();
    std::printf("Type 'help' for a list of commands.\n");
    // The banner's leading line end has already closed a start-up message left open, so the flags
    // are only cleared.
    output_line_open = 0;
    message_line_open = 0;
  } else {
    // Nothing with a line end of its own comes first in xboard mode.
    end_message_line();
  }
  std::fflush(stdout);

  main_loop();

  if (logging) logfile.close();
  close_hash();
  return 0;
}
