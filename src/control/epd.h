// One record of an EPD test suite, split into its fields. Parsing is pure text work, so a garbled
// or over-long line can never reach a fixed buffer unbounded.
#ifndef CORVANE_CONTROL_EPD_H
#define CORVANE_CONTROL_EPD_H

enum {
  EPD_FIELD_SIZE = 256,  // board, castling and en-passant fields, NUL included
  EPD_MOVE_SIZE = 16,    // one move word, NUL included
  EPD_MAX_MOVES = 256,   // moves kept from one bm or am operation
  EPD_LABEL_SIZE = 256,  // the label, NUL included
  EPD_COUNTER_SIZE = 16  // a counter of a six-field FEN, NUL included
};

enum epd_status {
  EPD_RECORD = 0,  // a record was read
  EPD_BLANK = 1,   // a line with nothing on it
  EPD_END = 2,     // a board field starting with "*": the suite ends here
  EPD_BAD = 3      // fewer than four fields, or a counter too long to keep
};

struct epd_record {
  char board[EPD_FIELD_SIZE];
  char side;                           // first character of the side-to-move field
  char castling[EPD_FIELD_SIZE];
  char en_passant[EPD_FIELD_SIZE];
  char half_move_clock[EPD_COUNTER_SIZE];  // the counters of a six-field FEN; empty without them
  char move_number[EPD_COUNTER_SIZE];
  char opcode[4];                      // first three characters of the operation judged
  int move_count;
  char moves[EPD_MAX_MOVES][EPD_MOVE_SIZE];
  char label[EPD_LABEL_SIZE];          // the text after the moves and one more word
};

// Splits one line of a suite. After the four position fields, two number words (the counters of
// a six-field FEN) are taken as the half-move clock and the move number when present; a record
// whose counter is too long to keep whole is EPD_BAD. The
// operation judged is the first bm or am operation of the line, else the first operation of any
// kind; its moves run up to and including the word that holds a ";" (the ";" and what follows it
// are cut off). The label is the rest of the line after those moves and one more word (normally
// the opcode id), cut to 255 characters.
epd_status parse_epd_line(const char* line, epd_record* out);

#endif
