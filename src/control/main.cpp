#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board/form.h"
#include "board/position.h"
#include "control/control.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "learn/score_file.h"
#include "search/hash.h"
#include "search/tb_probe.h"

namespace {

void print_table_sizes() {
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
  if constexpr (learning_form) {
    // Every text reaches the interface as soon as it is written.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
  }
  set_program_directory(argc > 0 ? argv[0] : nullptr);
  if constexpr (learning_form) start_code();
  set_hash_size(static_cast<unsigned>(HASH_SIZE));
  gen_check_table();
  read_param_file();
  if constexpr (learning_form) read_scores();

  game.book_learn_on = 0;
  game.skill = CHESS_SKILL < 1 ? 1 : CHESS_SKILL > 100 ? 100 : CHESS_SKILL;
  if constexpr (learning_form) {
    game.learn_armed = SCORE_LEARNING;
    game.book_learn_on = BOOK_LEARNING;
    // The book's choice draws from the key generator, seeded from the clock once the keys
    // are made.
    sgenrand(static_cast<long>(std::time(nullptr)));
  } else {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
  }

  init_tablebases();

  game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  if (logging) open_log();

  int status = apply_arguments(argc, argv);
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
    output_line_open = 0;
  }
  std::fflush(stdout);

  main_loop();

  if (logging) logfile.close();
  close_hash();
  return 0;
}
