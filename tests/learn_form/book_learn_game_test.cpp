// Book learning in a real game of corvane-learn under the xboard protocol: the engine opens from a
// small main book, leaves it, and once the book is switched off a search scoring above five pawns
// credits exactly the records it picked; a later search below minus five pawns takes the credit
// back. The book is compared byte for byte after every engine move.
#include <gtest/gtest.h>

#include <memory>

#include "../book/book_test_util.h"
#include "../e2e/engine_driver.h"

namespace {

std::string square_text(int sq) {
  return std::string(1, char('a' + sq % 8)) + char('1' + sq / 8);
}

// The move of an "move ..." line, read against p; no move when it does not read.
move engine_move(const position& p, const std::string& reply) {
  const size_t at = reply.rfind("move ");
  if (at == std::string::npos) return move();
  std::string text = reply.substr(at + 5);
  text = text.substr(0, text.find_first_of("\r\n"));
  position q = p;
  return q.parse_move(text.c_str(), nullptr);
}

// A legal move of p that is not a capture or a promotion, in coordinates: the opponent's reply
// that changes nothing much.
std::string quiet_reply(position p) {
  move_list list;
  p.allmoves(&list, &game.ts);
  for (int i = 0; i < list.count; i++) {
    const move m = list.mv[i].m;
    position q = p;
    if (p.sq[m.to] != EMPTY || m.promote != 0 || !q.exec_move(m, 0)) continue;
    return square_text(m.from) + square_text(m.to);
  }
  return "";
}

TEST(book_learning_game, a_won_game_credits_the_picked_records_and_a_lost_score_takes_it_back) {
  scratch_dir dir;
  fs::create_symlink(CORVANE_BINARY, dir.file("corvane-learn"));
  write_text(dir.file("search.par"),
             "BOOK_FILE main_bk.dat\nSTART_BOOK start_bk.dat\nBOOK_LEARNING 1\nHASH 4\n");
  // The engine, White, opens 1. e4 and after 1... e5 plays 2. Nf3; the other records are never
  // picked in this game and must stay as they are.
  std::vector<book_rec> records = {
      learn_record(key_after("e4"), 5, 0, 0),
      learn_record(key_after("e4 e5 Nf3"), 3, 0, 2),
      learn_record(key_after("d4"), 0, 0, 4),
      learn_record(key_after("e4 c5 Nf3"), 9, 0, -1),
      learn_record(key_after("e4 e5 Nf3 Nc6"), 2, 0, 7)};
  std::sort(records.begin(), records.end(),
            [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
  const std::string book = dir.file("main_bk.dat");
  write_book(book, records);
  const std::string original = read_bytes(book);
  std::vector<book_rec> credited = records;
  for (book_rec& r : credited)
    if (r.key == key_after("e4") || r.key == key_after("e4 e5 Nf3")) r.wins++;
  write_book(dir.file("credited.dat"), credited);
  const std::string after_credit = read_bytes(dir.file("credited.dat"));

  auto e = std::make_unique<engine_driver>(dir.file("corvane-learn"), std::vector<std::string>{},
                                           dir.path().string(), std::vector<std::string>{},
                                           engine_driver::as_given);
  e->send("xboard");
  ASSERT_FALSE(e->ask("protover 2", "done=1").empty()) << e->output();
  e->send("new");
  e->send("easy");
  e->send("sd 3");
  position p = after("");
  // Plays the engine's move of its reply on p; the move played.
  auto play = [&](const std::string& reply_text) {
    const move m = engine_move(p, reply_text);
    EXPECT_FALSE(m.is_null()) << reply_text;
    p.exec_move(m, 0);
    return m;
  };
  // Sends line and waits for the engine's whole move line.
  auto engine_reply = [&](const std::string& line) {
    std::string text = e->ask(line, "move ");
    return text + e->expect("\n");
  };
  position before = p;
  EXPECT_EQ(play(engine_reply("go")), before.parse_move("e4", nullptr));
  ASSERT_FALSE(e->failed()) << e->output();
  p.exec_move(p.parse_move("e5", nullptr), 0);
  before = p;
  EXPECT_EQ(play(engine_reply("usermove e7e5")), before.parse_move("Nf3", nullptr));
  ASSERT_FALSE(e->failed()) << e->output();
  // 2... Qh4 gives the queen away; the engine is five pawns up from here on, but learns only
  // once the third search without a book move has switched the book off.
  std::string black = "d8h4";
  for (int out_of_book = 1; out_of_book <= 3; out_of_book++) {
    SCOPED_TRACE(out_of_book);
    p.exec_move(p.parse_move(black.c_str(), nullptr), 0);
    const std::string reply = engine_reply("usermove " + black);
    ASSERT_FALSE(e->failed()) << e->output();
    play(reply);
    EXPECT_EQ(read_bytes(book), out_of_book < 3 ? original : after_credit);
    black = quiet_reply(p);
    ASSERT_FALSE(black.empty());
  }
  // The engine takes Black's side, a queen down: the credit is taken back, once.
  e->send("force");
  engine_reply("go");
  ASSERT_FALSE(e->failed()) << e->output();
  EXPECT_EQ(read_bytes(book), original);
  EXPECT_EQ(e->output().find("Error(NoBookUpdate)"), std::string::npos) << e->output();
  e->send("quit");
  EXPECT_EQ(e->wait_exit(), 0);
}

}  // namespace
