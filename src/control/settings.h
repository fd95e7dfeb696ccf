// Run-time settings and flags of the program: parameter-file keys (named as their keys), the main
// loop's globals, and the state of the current input word.
#ifndef CORVANE_CONTROL_SETTINGS_H
#define CORVANE_CONTROL_SETTINGS_H

// Parameter-file keys owned by game control and the search. NO_ROOT_LMR_SCORE, VERIFY_MARGIN and
// EXTEND_TIME_SCORE are evaluation labels too and are defined with the weights.
extern int NULL_MOVE;
extern int VERIFY_MARGIN;
extern int NO_ROOT_LMR_SCORE;
extern int EXTEND_TIME_SCORE;
extern char EGTB_PATH[4096];
extern float CACHE_SIZE;       // megabytes, key EGTB_CACHE_SIZE
extern int logging;            // key LOG
extern int GAMBIT_SCORE;
extern int MAX_LOGS;
extern char BOOK_FILE[4096];
extern char START_BOOK[4096];
extern int HASH_SIZE;          // megabytes, key HASH
extern int xboard;             // key XBOARD: xboard protocol mode
extern int CHESS_SKILL;

// Keys known to the learning form only.
extern char SCORES_FILE[4096];  // name of the score file
extern double TD_ALPHA;         // learning rate of the temporal-difference update
extern double TD_LAMBDA;        // its lambda
extern int BOOK_LEARNING;       // book learning on (copied into each new game)
extern int SCORE_LEARNING;      // evaluation learning on (copied into each new game)
extern int EARLY_EXIT;          // margin of the learning evaluation's early return

// Release named by the banner and the xboard name feature (the learning form has its own).
extern const char* const VERSION;

// Main-loop globals.
extern char exec_path[4096];   // program directory prefix, ends in a separator or is empty
extern char response[60];      // the current input word
extern int command_parse;      // 1 while a word already waits in response
extern int hintflag;
extern int tcount;             // the main loop runs while this is at least 1
extern int ponder_flag;        // pondering allowed
extern int display_board;      // console: draw the board after every move
extern int EGTB;               // largest number of men the tablebases cover, 0 = none
extern int post;               // thinking output on
extern int input_test;         // 1 while the move maker asks whether input waits
extern int ics;                // playing on a chess server: draws are announced to it too
// 1 while standard output holds a line that is not ended (a prompt, or the missing-parameter-
// file message), so a text that must stand on a line of its own starts a new one first.
extern int output_line_open;

#endif
