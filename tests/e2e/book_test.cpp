// A book built with the build command from a fixture PGN, then used in an xboard game: the
// engine's first moves come from it at once, without a search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine_driver.h"
#include "engine_folder.h"

namespace fs = std::filesystem;

namespace {

class book_game : public engine_folder_test {
 protected:
  book_game() : engine_folder_test("corvane") {}
};

// A line of thinking output in xboard mode: depth, score, time, nodes.
bool has_thinking(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long depth, score, time, nodes;
    if (fields >> depth >> score >> time >> nodes) return true;
  }
  return false;
}

TEST_F(book_game, a_built_book_gives_the_first_moves_of_an_xboard_game) {
  {
    auto e = start();
    ASSERT_FALSE(e->expect("White-To-Move[1]: ").empty());
    e->send("build");
    e->ask(std::string(CORVANE_TEST_DATA) + "/book-games.pgn", "(y/n): ");
    e->ask("n", "depth of book: ");
    e->ask("40", "must be played: ");
    e->ask("1", "output book: ");
    const std::string built = e->ask("main_bk.dat", "White-To-Move[1]: ");
    EXPECT_NE(built.find(" Building book.... please wait.\n"), std::string::npos) << built;
    EXPECT_NE(built.find("Writing book file...\n"), std::string::npos) << built;
    e->send("quit");
    EXPECT_EQ(e->wait_exit(), 0);
  }
  ASSERT_EQ(fs::file_size(dir_ + "/main_bk.dat"), 7u * 16u);  // seven positions, 16 bytes each

  auto e = start();
  e->send("xboard");
  e->ask("protover 2", "done=1");
  e->send("new");
  e->send("post");
  e->send("sd 3");
  e->send("easy");
  e->send("hint");
  e->send("ping 1");
  const std::string hint = e->expect("pong 1");
  EXPECT_NE(hint.find("Hint: e4\n"), std::string::npos) << hint;
  std::string reply = e->ask("go", "move e4\n");
  ASSERT_FALSE(e->failed()) << e->output();
  EXPECT_FALSE(has_thinking(reply)) << reply;
  reply = e->ask("usermove e5", "move Nf3\n");
  ASSERT_FALSE(e->failed()) << e->output();
  EXPECT_FALSE(has_thinking(reply)) << reply;
  reply = e->ask("usermove Nc6", "move Bb5\n");
  ASSERT_FALSE(e->failed()) << e->output();
  reply = e->ask("usermove a6", "move Ba4\n");
  ASSERT_FALSE(e->failed()) << e->output();
  EXPECT_FALSE(has_thinking(reply)) << reply;
  // Out of the book: the engine searches.
  reply = e->ask("usermove Nf6", "move ");
  ASSERT_FALSE(e->failed()) << e->output();
  EXPECT_TRUE(has_thinking(reply)) << reply;
  // Switched off, the book gives nothing even at the start.
  e->send("new");
  EXPECT_FALSE(e->ask("bk", " Book off\n").empty());
  e->send("sd 2");
  reply = e->ask("go", "move ");
  EXPECT_TRUE(has_thinking(reply)) << reply;
  e->send("quit");
  EXPECT_EQ(e->wait_exit(), 0);
}

// A text file of one record's length named to edit_book is refused and left as it was; the
// answers that would have added a record for e4 then reach the command line.
TEST_F(book_game, edit_book_refuses_a_text_file_and_leaves_it_as_it_was) {
  const std::string notes = "my notes: 1.e4!\n";
  write_file("notes.txt", notes);
  auto e = start();
  ASSERT_FALSE(e->expect("White-To-Move[1]: ").empty());
  e->send("sd 1");  // the e4 of the answers is then played and answered at once
  for (const char* line : {"edit_book", "notes.txt", "e4", "y", "5", "0", "0", "quit"}) e->send(line);
  EXPECT_EQ(e->wait_exit(), 0);
  EXPECT_NE(e->output().find(" Enter book file to modify:  Not a book file: notes.txt holds only "
                             "text!\n"),
            std::string::npos)
      << e->output();
  EXPECT_EQ(e->output().find("Book Editing Mode"), std::string::npos) << e->output();
  std::ifstream in(dir_ + "/notes.txt", std::ios::binary);
  std::stringstream now;
  now << in.rdbuf();
  EXPECT_EQ(now.str(), notes);
}

}  // namespace
