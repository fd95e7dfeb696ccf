#include "control/epd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct epd_case {
  const char* line;
  epd_status status;
  const char* board;
  char side;
  const char* opcode;
  int moves;
  const char* first_move;
  const char* label;
};

const epd_case EPD_CASES[] = {
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";",
     EPD_RECORD, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1", 'w', "bm", 1, "Qg6",
     " \"WAC.001\";"},
    // Several moves, the ";" glued to the last one.
    {"r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - bm Bxc6 Nc5; id \"x\";",
     EPD_RECORD, "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1", 'w', "bm", 2, "Bxc6",
     " \"x\";"},
    // A lone ";" ends the moves without adding one.
    {"8/8/8/8/8/8/8/K6k b - - am Kg2 ; id \"y\";", EPD_RECORD, "8/8/8/8/8/8/8/K6k", 'b', "am", 1,
     "Kg2", " \"y\";"},
    // No id: the record ends with its moves and the label is empty.
    {"8/8/8/8/8/8/8/K6k w - - bm Kb2;", EPD_RECORD, "8/8/8/8/8/8/8/K6k", 'w', "bm", 1, "Kb2", ""},
    // FEN counters before the operations are skipped.
    {"8/8/8/8/8/8/8/K6k w - - 0 1 bm Kb1; id \"z\";", EPD_RECORD, "8/8/8/8/8/8/8/K6k", 'w', "bm", 1,
     "Kb1", " \"z\";"},
    // The id first: the bm operation is still the one judged.
    {"8/8/8/8/8/8/8/K6k w - - id \"first\"; bm Ka2;", EPD_RECORD, "8/8/8/8/8/8/8/K6k", 'w', "bm",
     1, "Ka2", ""},
    // An opcode that is neither bm nor am is kept, cut to three letters.
    {"8/8/8/8/8/8/8/K6k w - - hmvc 0; id \"h\";", EPD_RECORD, "8/8/8/8/8/8/8/K6k", 'w', "hmv", 1, "0",
     " \"h\";"},
    {"", EPD_BLANK, "", 0, "", 0, nullptr, ""},
    {"   \t  ", EPD_BLANK, "", 0, "", 0, nullptr, ""},
    {"*", EPD_END, "", 0, "", 0, nullptr, ""},
    {"8/8/8/8/8/8/8/K6k w -", EPD_BAD, "8/8/8/8/8/8/8/K6k", 0, "", 0, nullptr, ""},
};

TEST(epd_line, splits_fields_moves_and_label) {
  for (const epd_case& c : EPD_CASES) {
    SCOPED_TRACE(c.line);
    epd_record r;
    ASSERT_EQ(parse_epd_line(c.line, &r), c.status);
    if (c.status != EPD_RECORD) continue;
    EXPECT_STREQ(r.board, c.board);
    EXPECT_EQ(r.side, c.side);
    EXPECT_STREQ(r.opcode, c.opcode);
    ASSERT_EQ(r.move_count, c.moves);
    if (c.first_move) {
      EXPECT_STREQ(r.moves[0], c.first_move);
    }
    EXPECT_STREQ(r.label, c.label);
  }
}

// The counters of a six-field FEN before the operations are kept for the set-up; a lone number
// there is no pair of counters.
TEST(epd_line, keeps_the_counters_of_a_six_field_fen) {
  struct counter_case {
    const char* line;
    const char* clock;
    const char* number;
  };
  const counter_case cases[] = {
      {"7k/8/6K1/8/8/8/8/6Q1 w - - 99 80 bm Qg7+; id \"a\";", "99", "80"},
      {"7k/8/6K1/8/8/8/8/6Q1 w - - bm Qg7+; id \"b\";", "", ""},
      {"7k/8/6K1/8/8/8/8/6Q1 w - - 99 bm Qg7+;", "", ""},
      {"7k/8/6K1/8/8/8/8/6Q1 w - - 3 40", "3", "40"},
  };
  for (const counter_case& c : cases) {
    SCOPED_TRACE(c.line);
    epd_record r;
    ASSERT_EQ(parse_epd_line(c.line, &r), EPD_RECORD);
    EXPECT_STREQ(r.half_move_clock, c.clock);
    EXPECT_STREQ(r.move_number, c.number);
  }
}

// A counter too long to keep whole refuses the record: cut, the move number 100 written with
// leading zeros would be 0. One that fits is kept as written.
TEST(epd_line, a_counter_too_long_to_keep_refuses_the_record) {
  const std::string zeros(EPD_COUNTER_SIZE - 4, '0');
  struct long_counter_case {
    std::string line;
    epd_status status;
  };
  const long_counter_case cases[] = {
      {"7k/8/8/8/8/8/8/K7 w - - 0 " + zeros + "100 bm Ka2;", EPD_RECORD},
      {"7k/8/8/8/8/8/8/K7 w - - 0 0" + zeros + "100 bm Ka2;", EPD_BAD},
      {"7k/8/8/8/8/8/8/K7 w - - 0" + zeros + "001 100 bm Ka2;", EPD_BAD},
  };
  for (const long_counter_case& c : cases) {
    SCOPED_TRACE(c.line);
    epd_record r;
    EXPECT_EQ(parse_epd_line(c.line.c_str(), &r), c.status);
  }
  epd_record r;
  ASSERT_EQ(parse_epd_line(cases[0].line.c_str(), &r), EPD_RECORD);
  EXPECT_EQ(std::string(r.move_number), zeros + "100");
}

TEST(epd_line, every_field_is_bounded) {
  std::string line(5000, 'p');
  line += " w " + std::string(3000, 'K') + " " + std::string(3000, '-') + " bm";
  for (int i = 0; i < 400; i++) line += " " + std::string(40, 'e');
  line += "; id " + std::string(2000, 'x');
  epd_record r;
  ASSERT_EQ(parse_epd_line(line.c_str(), &r), EPD_RECORD);
  EXPECT_EQ(std::string(r.board).size(), size_t(EPD_FIELD_SIZE - 1));
  EXPECT_EQ(std::string(r.castling).size(), size_t(EPD_FIELD_SIZE - 1));
  EXPECT_EQ(r.move_count, EPD_MAX_MOVES);
  EXPECT_EQ(std::string(r.moves[0]).size(), size_t(EPD_MOVE_SIZE - 1));
  EXPECT_EQ(std::string(r.label).size(), size_t(EPD_LABEL_SIZE - 1));
}

}  // namespace
