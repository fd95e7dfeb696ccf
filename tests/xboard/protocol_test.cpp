// The xboard protocol driven through the real engine, one line at a time: each command is sent
// after the reply to the previous one, and a command that prints nothing is followed by the
// unknown word "sync", whose error line marks the end of the command's output.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "../e2e/engine_driver.h"

namespace {

const std::string SYNC_REPLY = "Error (unknown command): sync\n";

// text is head followed by one move in SAN or coordinate notation and a line end.
bool is_move_text(const std::string& text, const std::string& head) {
  if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + 3) return false;
  if (text.back() != '\n') return false;
  const std::string m = text.substr(head.size(), text.size() - head.size() - 1);
  return m.find_first_not_of("abcdefghxKQRBNO12345678=+#-") == std::string::npos;
}

// The output ends with a "move" line.
bool ends_with_move(const std::string& out) {
  const size_t at = out.rfind("move ");
  return at != std::string::npos && (at == 0 || out[at - 1] == '\n') &&
         is_move_text(out.substr(at), "move ");
}

// Some line of out is a thinking line: depth, score, time and nodes, then the moves.
bool has_thinking_line(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    long long depth, score, time, nodes;
    std::string first_move;
    if (words >> depth >> score >> time >> nodes >> first_move) return true;
  }
  return false;
}

// An engine in xboard mode after the interface's greeting.
struct xboard_engine {
  engine_driver engine{CORVANE_BINARY};

  xboard_engine() {
    engine.expect("White-To-Move[1]: ");
    engine.send("xboard");
    engine.ask("protover 2", "feature done=1\n");
  }

  // Sends line and returns everything the engine printed for it.
  std::string said(const std::string& line, double seconds = 30) {
    engine.send(line);
    std::string out = engine.ask("sync", SYNC_REPLY, seconds);
    EXPECT_FALSE(engine.failed()) << "no reply after: " << line;
    return out.substr(0, out.size() - SYNC_REPLY.size());
  }

  // Sends each line and expects no output from any of them.
  void quiet(std::initializer_list<const char*> lines) {
    for (const char* line : lines) EXPECT_EQ(said(line), "") << line;
  }

  // Sends line and waits for the engine's move; returns the output up to and including it.
  std::string moved(const std::string& line, double seconds = 60) {
    engine.send(line);
    std::string out = engine.expect("move ", seconds);
    EXPECT_FALSE(engine.failed()) << "no move after: " << line;
    out += engine.expect("\n");
    return out;
  }
};

// A console engine after its first prompt.
struct console_engine {
  engine_driver engine{CORVANE_BINARY};
  console_engine() { engine.expect("White-To-Move[1]: "); }
  std::string ask(const std::string& line, const std::string& reply) {
    std::string out = engine.ask(line, reply);
    EXPECT_FALSE(engine.failed()) << "no \"" << reply << "\" after: " << line;
    return out;
  }
};

TEST(xboard_protocol, greeting_and_features) {
  engine_driver engine(CORVANE_BINARY);
  engine.expect("White-To-Move[1]: ");
  engine.send("xboard");
  engine.send("protover 1");
  EXPECT_EQ(engine.ask("sync", SYNC_REPLY), SYNC_REPLY);
  EXPECT_EQ(engine.ask("protover 2", "feature done=1\n"),
            "\n"
            "feature setboard=1\n"
            "feature playother=1\n"
            "feature usermove=1\n"
            "feature ics=1\n"
            "feature memory=1\n"
            "feature variants=\"normal,nocastle,fischerandom\"\n"
            "feature myname=\"Corvane v6.70b\"\n"
            "feature option=\"Playing Strength -slider 100 1 100\"\n"
            "feature ping=1\n"
            "feature analyze=1\n"
            "feature done=1\n");
  // The interface's answers, the variant and data about the opponent print nothing; the rest
  // of their lines is never taken as commands.
  engine.send("accepted ping");
  engine.send("rejected analyze");
  engine.send("variant normal");
  engine.send("name Some Engine 1.0");
  engine.send("rating 2100 1900");
  engine.send("ics -");
  engine.send("memory 64");
  engine.send("result 1-0 {White resigns}");
  EXPECT_EQ(engine.ask("sync", SYNC_REPLY), SYNC_REPLY);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(xboard_protocol, unknown_words_get_one_error_line) {
  xboard_engine x;
  EXPECT_EQ(x.said("?"), "Error (unknown command): ?\n");
  EXPECT_EQ(x.said("random"), "Error (unknown command): random\n");
  EXPECT_EQ(x.said("display"), "Error (unknown command): display\n");
  EXPECT_EQ(x.said("takeback now"), "Error (unknown command): takeback\n");
  EXPECT_EQ(x.said("usermove e2e5"), "Illegal move: e2e5\n");
  EXPECT_EQ(x.said("sd x 7"), "Error (bad argument): sd\n");
  EXPECT_EQ(x.said("level 40 abc 0"), "Error (bad argument): level\n");
}

// pong answers only after every command before the ping is done, a move being searched included,
// so the interface can tell a late move of a finished game from a move of the next one.
TEST(xboard_protocol, ping_is_answered_after_the_engine_moves) {
  xboard_engine x;
  EXPECT_EQ(x.said("ping 1"), "pong 1\n");
  EXPECT_EQ(x.said("ping   -42   extra"), "pong -42\n");
  EXPECT_EQ(x.said("ping"), "Error (bad argument): ping\n");
  x.quiet({"new", "easy", "level 0 0:01 0", "time 100", "otim 100"});
  x.engine.send("go");
  x.engine.send("ping 7");
  const std::string out = x.engine.ask("sync", SYNC_REPLY, 30);
  const size_t pong = out.find("pong 7\n");
  ASSERT_NE(pong, std::string::npos) << out;
  EXPECT_TRUE(ends_with_move(out.substr(0, pong))) << out;
  EXPECT_EQ(out.substr(pong), "pong 7\n" + SYNC_REPLY);
}

TEST(xboard_protocol, playing_either_side) {
  xboard_engine x;
  x.quiet({"new", "sd 2", "easy", "nopost"});
  // After new the engine plays Black.
  std::string out = x.moved("usermove e2e4");
  EXPECT_TRUE(ends_with_move(out)) << out;
  // go: the engine takes the side to move at once.
  x.quiet({"new", "sd 2"});
  out = x.moved("go");
  EXPECT_TRUE(ends_with_move(out)) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

TEST(xboard_protocol, force_playother_white_black) {
  xboard_engine x;
  x.quiet({"new", "sd 2", "easy", "force", "usermove e2e4", "usermove e7e5"});
  // playother: the engine plays the side not to move, so it waits for White's move.
  x.quiet({"playother"});
  x.moved("usermove g1f3");

  // black: Black to move, the engine plays White.
  x.quiet({"new", "sd 2", "black"});
  x.moved("usermove e7e5");
  // white: White to move, the engine plays Black.
  x.quiet({"new", "sd 2", "force", "usermove e2e4", "white"});
  x.moved("usermove d2d4");
}

// Machine White or Machine Black makes the interface send black and white in turn: the set-up's
// en-passant capture is still there when the side that can make it is to move again.
TEST(xboard_protocol, en_passant_survives_a_colour_switch_and_back) {
  xboard_engine x;
  x.quiet({"new", "sd 2", "easy", "nopost", "setboard 8/8/8/3pP3/8/4K3/8/k7 w - d6 0 1", "black",
           "white"});
  std::string out = x.moved("usermove exd6");
  EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
  EXPECT_TRUE(ends_with_move(out)) << out;
  // Only with no move in between: the same board reached again by moves has no capture.
  x.quiet({"new", "sd 2", "setboard 8/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", "black", "force",
           "usermove a1b1", "usermove e1e2", "usermove b1a1", "usermove e2e1", "white"});
  EXPECT_EQ(x.said("usermove exd6"), "Illegal move: exd6\n");
}

TEST(xboard_protocol, undo_and_remove_take_moves_back) {
  xboard_engine x;
  x.quiet({"new", "force", "usermove e2e4", "usermove e7e5", "undo"});
  // Black is to move again, so e7e5 is legal again.
  x.quiet({"usermove e7e5", "remove", "usermove e2e4", "usermove c7c5"});
}

TEST(xboard_protocol, setboard_and_refused_positions) {
  xboard_engine x;
  x.quiet({"new", "sd 2", "easy", "force",
           "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"});
  x.moved("go");

  // Two White kings and no Black one: refused with the set-up's error line (no message to the
  // user), and so are moves and go until a new position.
  EXPECT_EQ(x.said("setboard 8/8/8/8/8/8/8/K6K w - - 0 1"),
            "Error (illegal position): each side needs exactly one king\n");
  EXPECT_EQ(x.said("usermove d7d5").rfind("Illegal move", 0), 0u);
  EXPECT_EQ(x.said("go").rfind("Error (illegal position): go\n", 0), 0u);
  EXPECT_EQ(x.said("force"), "");
  x.quiet({"new", "sd 2"});
  x.moved("usermove e2e4");

  // The same for edit mode: a board without a Black king.
  EXPECT_EQ(x.said("edit\n#\nKe1\n."), "Error (illegal position): each side needs exactly one king\n");
  EXPECT_EQ(x.said("usermove e1e2").rfind("Illegal move", 0), 0u);
  x.quiet({"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "force", "usermove e1e2"});
}

// The variant without castling: xboard writes its set-up lines without the castling field
// (placement, side, en passant, clocks), and no castling right is granted, whatever a full FEN or
// the pieces of edit mode would grant. `new` is normal chess again.
TEST(xboard_protocol, the_variant_without_castling_takes_set_up_lines_without_a_castling_field) {
  xboard_engine x;
  const std::string ILLEGAL = "Error (illegal position): ";
  struct line_case {
    const char* set_up;
    const char* move;    // played for the side to move after the set-up
    std::string reply;   // what the engine answers to it
    std::string normal;  // what it answers to the set-up line in normal chess
  } cases[] = {
      {"setboard rbbkrnqn/pppppppp/8/8/8/8/PPPPPPPP/RBBKRNQN w - 0 1", "usermove e2e4", "",
       ILLEGAL + "the en-passant field is not a square\n"},
      {"setboard rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b e3 0 3", "usermove d4e3", "",
       ILLEGAL + "unknown character in the castling field\n"},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w -", "usermove e1e2", "",
       ILLEGAL + "missing en-passant field\n"},
      {"setboard r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "usermove e1g1", "Illegal move: e1g1\n", ""},
      {"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "usermove e1g1", "Illegal move: e1g1\n",
       ""},
      {"setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "usermove e8c8", "Illegal move: e8c8\n",
       ""},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.set_up);
    x.quiet({"new", "variant nocastle", "force", c.set_up});
    EXPECT_EQ(x.said(c.move), c.reply);
    x.quiet({"new", "force"});
    EXPECT_EQ(x.said(c.set_up), c.normal);
  }

  // The variant named after new takes the rights of the starting position; edit grants none.
  x.quiet({"new", "variant nocastle", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3",
           "usermove b8c6", "usermove f1c4", "usermove g8f6"});
  EXPECT_EQ(x.said("usermove e1g1"), "Illegal move: e1g1\n");
  x.engine.send("edit");
  for (const char* word : {"#", "Ke1", "Ra1", "Rh1", "c", "Ke8", "Ra8", "Rh8"}) x.engine.send(word);
  EXPECT_EQ(x.said("."), "");
  EXPECT_EQ(x.said("usermove e1c1"), "Illegal move: e1c1\n");
  // And the engine plays the variant: a search from xboard's line gives a move.
  x.quiet({"new", "variant nocastle", "sd 2", "easy", "nopost",
           "setboard qrnnkbbr/pppppppp/8/8/8/8/PPPPPPPP/QRNNKBBR w - 0 1"});
  EXPECT_TRUE(ends_with_move(x.moved("go")));
  // Normal chess again after new: castling is played.
  x.quiet({"new", "force", "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "usermove e1g1"});
}

TEST(xboard_protocol, edit_mode) {
  xboard_engine x;
  x.quiet({"new", "force"});
  EXPECT_EQ(x.said("edit\n#\nKe1\nRh1\nc\nKe8\n."), "");
  x.quiet({"usermove e1g1"});
  // Words naming no square are ignored; Z empties its square like X.
  x.quiet({"new", "force"});
  EXPECT_EQ(x.said("edit\n#\nKe1\nPa9\nK\nPd4\nZd4\nc\nKe8\n."), "");
  EXPECT_EQ(x.said("usermove d4d5"), "Illegal move: d4d5\n");
  x.quiet({"usermove e1d2"});
  // Edit words on one line; the side to move stays.
  x.quiet({"new", "force", "usermove e2e4"});
  EXPECT_EQ(x.said("edit # Ke1 Rh1 Pe4 c Ke8 Pd7 ."), "");
  x.quiet({"usermove d7d5"});
  x.quiet({"usermove e4d5"});
}

TEST(xboard_protocol, book_toggle_option_and_hint) {
  xboard_engine x;
  EXPECT_EQ(x.said("bk"), " Book off\n\n");
  EXPECT_EQ(x.said("book"), " Book on\n\n");
  x.quiet({"option Playing Strength=40", "option Other Thing=7", "option no equals sign"});
  EXPECT_NE(x.engine.ask("protover 2", "feature done=1\n").find("-slider 40 1 100"),
            std::string::npos);
  // A strength outside 1..100 is held to it, with a line that says so.
  EXPECT_EQ(x.said("option Playing Strength=250"),
            "Error (value out of range): Playing Strength 250 (1 to 100), using 100\n");
  EXPECT_NE(x.engine.ask("protover 2", "feature done=1\n").find("-slider 100 1 100"),
            std::string::npos);
  EXPECT_EQ(x.said("option Playing Strength=-3"),
            "Error (value out of range): Playing Strength -3 (1 to 100), using 1\n");
  EXPECT_NE(x.engine.ask("protover 2", "feature done=1\n").find("-slider 1 1 100"),
            std::string::npos);
  // A hint is a legal move of the current position or nothing.
  x.quiet({"option Playing Strength=100", "new", "sd 2", "easy", "nopost"});
  x.moved("usermove e2e4");
  std::string hint = x.said("hint");
  EXPECT_TRUE(hint.empty() || is_move_text(hint, "Hint: ")) << hint;
}

// `st 2` gives each move 2 seconds: the engine thinks close to that long, not the share of a
// default clock. A forced reply is played without spending its time: given a minute, it comes
// well within half of it, however busy the machine.
TEST(xboard_protocol, st_is_the_time_for_each_move) {
  xboard_engine x;
  x.quiet({"new", "easy", "nopost", "st 2",
           "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 1"});
  auto start = std::chrono::steady_clock::now();
  std::string out = x.moved("go");
  const double thought =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(ends_with_move(out)) << out;
  EXPECT_GE(thought, 1.5);
  EXPECT_LT(thought, 10.0);

  x.quiet({"new", "easy", "nopost", "st 60", "setboard 7k/8/8/8/8/8/6q1/7K w - - 0 1"});
  start = std::chrono::steady_clock::now();
  out = x.moved("go", 120);
  EXPECT_EQ(out, "move Kxg2\n");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
}

TEST(xboard_protocol, post_shows_thinking_and_nopost_hides_it) {
  xboard_engine x;
  x.quiet({"new", "sd 3", "easy", "post"});
  std::string out = x.moved("usermove e2e4");
  EXPECT_TRUE(has_thinking_line(out)) << out;
  x.quiet({"new", "sd 3", "easy", "nopost"});
  out = x.moved("usermove e2e4");
  EXPECT_TRUE(is_move_text(out, "move ")) << out;
  // Without pondering nothing follows the move.
  EXPECT_EQ(x.engine.pending(1.0), "");
}

TEST(xboard_protocol, analysis_mode) {
  xboard_engine x;
  x.quiet({"new", "post"});
  x.engine.send("analyze");
  std::string out = x.engine.expect("\n");
  out += x.engine.expect("\n");
  EXPECT_TRUE(has_thinking_line(out)) << out;
  // new keeps analysing, now from the start position; exit ends it in xboard mode too.
  x.engine.send("new");
  x.engine.expect("\n");
  out = x.engine.ask("exit", "Analysis mode: off\n");
  EXPECT_FALSE(x.engine.failed()) << out;
  EXPECT_EQ(x.engine.ask("sync", SYNC_REPLY).find("move "), std::string::npos);
  // Analysis leaves force mode on: moves are played for the side to move.
  x.quiet({"usermove e2e4", "usermove e7e5"});
}

TEST(xboard_protocol, repetitions_in_force_mode_and_in_play) {
  xboard_engine x;
  // Moves in force mode are the interface's record of the game: the start position comes back
  // a third time without a claim, and the engine plays on from there.
  x.quiet({"new", "sd 2", "easy", "nopost", "force", "usermove g1f3", "usermove g8f6",
           "usermove f3g1", "usermove f6g8", "usermove g1f3", "usermove g8f6", "usermove f3g1",
           "usermove f6g8"});
  std::string out = x.moved("go");
  EXPECT_TRUE(ends_with_move(out)) << out;
  EXPECT_EQ(out.find("1/2-1/2"), std::string::npos) << out;

  // In play, the opponent's move that repeats the position a third time is claimed as a draw.
  x.quiet({"new", "force", "usermove g1f3", "usermove g8f6", "usermove f3g1", "usermove f6g8",
           "usermove g1f3", "usermove g8f6", "usermove f3g1", "playother"});
  EXPECT_EQ(x.said("usermove f6g8"), "1/2-1/2 {3-rep}\n");
  // The game is over: a move after the claim is refused, in force mode too, and the engine
  // makes none.
  x.quiet({"force"});
  EXPECT_EQ(x.said("usermove e2e4"), "Illegal move (game over): e2e4\n");
  EXPECT_EQ(x.said("go"), "");
}

TEST(xboard_protocol, quit_and_end_of_input) {
  {
    xboard_engine x;
    x.engine.send("quit");
    EXPECT_EQ(x.engine.wait_exit(), 0);
  }
  {
    xboard_engine x;
    x.engine.send("edit");
    x.engine.send("#");
    x.engine.send("Ke1");
    x.engine.close_input();
    EXPECT_EQ(x.engine.wait_exit(), 0);
  }
  {
    xboard_engine x;
    x.engine.send_raw("setboard 8/8/8");
    x.engine.close_input();
    EXPECT_EQ(x.engine.wait_exit(), 0);
  }
}

TEST(console_protocol_commands, level_and_clocks) {
  console_engine c;
  // BASE as minutes:seconds.
  c.ask("level 40 0:30 0", "White-To-Move[1]: ");
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 30 seconds"), std::string::npos);
  c.ask("level 40 5 0", "White-To-Move[1]: ");
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 300 seconds"), std::string::npos);
  c.ask("level 0 2:05 1", "White-To-Move[1]: ");
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 125 seconds"), std::string::npos);
  // A garbled level changes nothing.
  EXPECT_NE(c.ask("level forty 5 0", "White-To-Move[1]: ").find("Error (bad argument): level"),
            std::string::npos);
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 125 seconds"), std::string::npos);
  // time is the engine's clock: with the human playing White, Black's.
  c.ask("time 6000", "White-To-Move[1]: ");
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 60 seconds"), std::string::npos);
  c.ask("otim 9000", "White-To-Move[1]: ");
  EXPECT_NE(c.ask("display", "White-To-Move[1]: ").find("Computer time: 60 seconds"), std::string::npos);
}

TEST(console_protocol_commands, clocks_sent_in_force_mode_follow_the_engine) {
  console_engine c;
  c.ask("nopost", "White-To-Move[1]: ");
  c.ask("sd 1", "White-To-Move[1]: ");
  c.ask("force", "White-To-Move[1]: ");
  c.ask("time 5000", "White-To-Move[1]: ");
  c.ask("otim 9000", "White-To-Move[1]: ");
  // The engine now plays White: its clock is the 50 seconds sent with time.
  c.ask("go", "Black-To-Move[1]: ");
  std::string board = c.ask("display", "Black-To-Move[1]: ");
  EXPECT_TRUE(board.find("Computer time: 49 seconds") != std::string::npos ||
              board.find("Computer time: 50 seconds") != std::string::npos)
      << board;
}

TEST(console_protocol_commands, edit_grants_castling_from_kings_and_rooks) {
  console_engine c;
  // Whatever rights the previous position had, only White's king side is left.
  c.engine.send("edit");
  for (const char* word : {"#", "Ke1", "Rh1", "Ra1", "Xa1", "c", "Ke8"}) c.engine.send(word);
  c.ask(".", "White-To-Move[1]: ");
  std::string board = c.ask("display", "White-To-Move[1]: ");
  EXPECT_NE(board.find("castle: K\n"), std::string::npos) << board;
  EXPECT_EQ(board.find("ep: "), std::string::npos) << board;
}

TEST(console_protocol_commands, hash_size_lines_and_analysis_texts) {
  console_engine c;
  EXPECT_EQ(c.ask("hash -64", "White-To-Move[1]: "),
            " Hash size = 524288 buckets of 4 entries, 50331648 bytes\n"
            " Pawn size = 262144 individual entries, 6291456 bytes\n"
            "Score size = 262144 individual entries, 4194304 bytes\n"
            "Cmove size = 65536 individual entries, 2097152 bytes\n\n"
            "White-To-Move[1]: ");
  c.engine.send("analyze");
  EXPECT_NE(c.engine.expect("Analysis mode: Enter commands/moves as ready.\n\n"), "");
  EXPECT_NE(c.ask("exit", "Analysis mode: off\n"), "");
}

}  // namespace
