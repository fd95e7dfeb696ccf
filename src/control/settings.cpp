/*
 * Defines the globals with the defaults that hold until other code overwrites them, and ends a
 * pending message line on standard output.
 */
#include "control/settings.h"

#include <cstdio>

#include "board/form.h"
#include "control/message_line.h"

int NULL_MOVE = 1;
char EGTB_PATH[4096] = "./tb";
float CACHE_SIZE = 4.0f;
int logging = 0;
int GAMBIT_SCORE = 80;
int MAX_LOGS = 100;
char BOOK_FILE[4096] = "main_bk.dat";
char START_BOOK[4096] = "start_bk.dat";
int HASH_SIZE = 16;
int xboard = 0;
// Clamped to 1..100 when start_up copies it into game.skill: 0 becomes 1, 250 becomes 100.
int CHESS_SKILL = 100;

char SCORES_FILE[4096] = "score.par";
double TD_ALPHA = 10.0;
double TD_LAMBDA = 0.7;
int BOOK_LEARNING = 0;
int SCORE_LEARNING = 0;
int EARLY_EXIT = 320;

const char* const VERSION = learning_form ? "6.2" : "6.70b";

char exec_path[4096] = "";
char response[60] = "";
int command_parse = 0;
int hintflag = 0;
int tcount = 1;
int ponder_flag = 1;
int display_board = 0;
int EGTB = 0;
int post = 0;
int input_test = 0;
int ics = 0;
int output_line_open = 0;
int message_line_open = 0;

// An open prompt alone (only output_line_open set) gets no newline here; after a message line, one
// newline clears both flags.
void end_message_line() {
  if (!message_line_open) return;
  std::fputs("\n", stdout);
  message_line_open = 0;
  output_line_open = 0;
}
