// The samples that the learning form's searches leave for temporal-difference learning: the leaf
// at the end of the principal variation with its score, the slot cleared at the start of every
// search, the marks of predicted replies, the searches that leave none (analysis, test suites,
// half-move 0, late half-moves), samples forgotten at a set-up and a takeback, and the searches
// after which the learner runs.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "eval/values.h"
#include "learn/weights.h"
#include "search_fixture.h"

namespace {

const char* const MIDDLE_GAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";

// Plays a move on the global game the way the move maker records it.
void record(const std::string& text) {
  const move m = find_move(game.pos, text);
  ASSERT_FALSE(m.is_null()) << text;
  game.move_history[game.half_move - 1] = m;
  position next = game.pos;
  ASSERT_EQ(next.exec_move(m, 0), 1) << text;
  game.pos = next;
  game.half_move++;
  game.hash_history[game.half_move - 1] = game.pos.hcode;
}

// The position at the end of the root's principal variation and the number of its moves.
int replay_pv(position* end) {
  position cur = game.ts.node[0].pos;
  int n = 0;
  for (; n < MAX_PLY && !game.ts.pc[0][n].is_null(); n++) {
    position next = cur;
    if (!next.exec_move(game.ts.pc[0][n], 0)) break;
    cur = next;
  }
  *end = cur;
  return n;
}

// Sends the score file that a learning pass rewrites to a file of this test program's own. The
// program keeps writing to the file it wrote first, so every test here uses the same one.
class private_score_file {
 public:
  private_score_file() {
    std::strcpy(saved_path_, exec_path);
    std::strcpy(saved_name_, SCORES_FILE);
    exec_path[0] = 0;
    std::snprintf(SCORES_FILE, sizeof SCORES_FILE, "%s", path.c_str());
    std::remove(path.c_str());
  }
  ~private_score_file() {
    std::remove(path.c_str());
    std::strcpy(exec_path, saved_path_);
    std::strcpy(SCORES_FILE, saved_name_);
  }
  bool written() const { return std::ifstream(path).good(); }
  void forget() const { std::remove(path.c_str()); }

  const std::string path = testing::TempDir() + "corvane-td-samples-" + std::to_string(getpid());

 private:
  char saved_path_[sizeof exec_path];
  char saved_name_[sizeof SCORES_FILE];
};

class td_samples_test : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_search_state(200);
    saved_xboard = xboard;
  }
  void TearDown() override {
    game.ts.analysis_mode = 0;
    game.ts.test_mode = 0;
    game.ts.pondering = 0;
    game.ts.ponder_done = 0;
    xboard = saved_xboard;
    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  }
  td_samples& td = game.td;
  int saved_xboard = 0;
};

TEST_F(td_samples_test, a_search_leaves_the_end_of_its_principal_variation_and_its_score) {
  ASSERT_TRUE(set_fen(MIDDLE_GAME));
  game.half_move = 9;
  search_current(5);
  position end;
  ASSERT_GE(replay_pv(&end), 3);
  EXPECT_EQ(td.td_leaf[8].hcode, end.hcode);
  EXPECT_EQ(td.td_leaf[8].material, end.material);
  EXPECT_EQ(td.td_score[8], game.ts.last_score);
  // No other slot is touched.
  EXPECT_EQ(td.td_leaf[7].hcode, 0u);
  EXPECT_EQ(td.td_leaf[9].hcode, 0u);
}

// A search whose lines never reach three moves clears its slot and leaves nothing; so do the
// searches that take no samples, which also keep the slot as it was (analysis, test suites),
// and a search with half-move 0, whose slot would lie before the array.
TEST_F(td_samples_test, searches_that_leave_no_sample) {
  struct sample_case {
    const char* name;
    int half_move;
    int analysis, test;
    int depth;
    bool cleared;
  };
  const sample_case cases[] = {
      {"one-ply line", 9, 0, 0, 1, true},
      {"after half-move 254", 255, 0, 0, 5, true},
      {"analysis", 9, 1, 0, 5, false},
      {"test suite", 9, 0, 1, 5, false},
      {"half-move 0", 0, 0, 0, 5, false},
  };
  const uint64_t OLD = 0x1234;
  for (const sample_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing to capture and no check to give: one ply is one move.
    ASSERT_TRUE(set_fen(c.depth == 1 ? "7k/8/8/8/8/8/P7/K7 w - -" : MIDDLE_GAME));
    const int slot = c.half_move > 0 ? c.half_move - 1 : 0;
    td.td_leaf[slot].hcode = OLD;
    td.td_root[MAX_GAME - 1].hcode = OLD;  // the entry just before td_leaf[0]
    fresh_search_state(c.depth);
    game.ts.analysis_mode = c.analysis;
    game.ts.test_mode = c.test;
    game.ts.search(game.pos, 100000000, c.half_move, &game);
    game.ts.analysis_mode = game.ts.test_mode = 0;
    EXPECT_EQ(td.td_leaf[slot].hcode, c.cleared ? 0u : OLD);
    EXPECT_EQ(td.td_root[MAX_GAME - 1].hcode, OLD);
  }
}

// The mark of the engine's previous move (two half-moves before the search) by what the
// opponent then played, when no ponder search played the reply.
TEST_F(td_samples_test, marks_of_the_predicted_reply) {
  ASSERT_TRUE(set_fen(MIDDLE_GAME));
  search_current(1);  // links the tree to the game
  record("f3e5");     // White's move of half-move 1 ...
  record("c6e5");     // ... and Black's reply, the last move of the root
  const move played = game.pos.last;
  const move other = find_move(game.ts.node[0].pos, "b1c3");
  struct mark_case {
    const char* name;
    move predicted;
    int pondering;
    bool pondered;
    int before, after;
  };
  const mark_case cases[] = {
      {"predicted, not pondered: unchanged", played, 0, false, 1, 1},
      {"predicted, not pondered: unchanged 0", played, 0, false, 0, 0},
      {"another reply", other, 0, false, 1, 0},
      {"nothing predicted", move(), 0, false, 1, 0},
      {"pondered on the move played", other, 0, true, 0, 1},
      {"a ponder search decides nothing", other, 1, false, 1, 1},
  };
  game.half_move = 5;  // the mark of slot 2
  game.ts.root_half_move = 5;
  for (const mark_case& c : cases) {
    SCOPED_TRACE(c.name);
    game.ts.pc[0][1] = c.predicted;
    game.ts.ponder_done = 0;
    game.ts.pondering = c.pondering;
    td.td_predicted[2] = c.before;
    learning_before_search(&game.ts, game.pos, c.pondered, &game);
    EXPECT_EQ(td.td_predicted[2], c.after);
  }
}

// A real ponder cycle: the ponder search plays the predicted reply; the engine's next search
// marks its previous move 1 when the opponent played that reply, 0 when it played another.
TEST_F(td_samples_test, a_ponder_search_that_guessed_the_reply_marks_the_move) {
  xboard = 1;
  for (const bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "hit" : "miss");
    ASSERT_TRUE(set_fen(MIDDLE_GAME));
    search_current(4);  // White's search of half-move 1: its line predicts Black's reply
    const move reply = game.ts.pc[0][1];
    ASSERT_FALSE(reply.is_null());
    record(coord(game.ts.pc[0][0]));
    game.ts.max_depth = 3;
    game.ts.pondering = 1;
    game.ts.search(game.pos, 1, game.half_move + 1, &game);
    game.ts.pondering = 0;
    ASSERT_EQ(game.ts.ponder_done, 1);
    td.td_predicted[0] = hit ? 0 : 1;
    // Black plays the predicted reply, or another legal move.
    std::string text = coord(reply);
    if (!hit) {
      move_list list;
      position p = game.pos;
      p.allmoves(&list, &game.ts);
      for (int i = 0; i < list.count; i++) {
        position after = game.pos;
        if (list.mv[i].m != reply && after.exec_move(list.mv[i].m, 0)) {
          text = coord(list.mv[i].m);
          break;
        }
      }
    }
    record(text);
    game.ts.search(game.pos, 1, game.half_move, &game);
    EXPECT_EQ(td.td_predicted[0], hit ? 1 : 0);
  }
}

TEST_F(td_samples_test, set_up_forgets_every_sample_and_takeback_those_taken_back) {
  xboard = 1;  // no board drawing at a takeback
  ASSERT_TRUE(set_fen(MIDDLE_GAME));
  for (const char* m : {"e1g1", "f8c5", "d2d3", "d7d6", "c1g5", "h7h6"}) record(m);
  ASSERT_EQ(game.half_move, 7);
  for (int s = 0; s < 10; s++) {
    td.td_leaf[s].hcode = 100 + s;
    td.td_predicted[s] = 1;
  }
  // Back to half-move 5: the searches of half-moves 5 and 6 (slots 4, 5) are undone, and so are
  // the replies of half-moves 5 and 6, which decided the marks of slots 3 and 4.
  ASSERT_EQ(takeback(2), 2);
  for (int s = 0; s < 10; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(td.td_leaf[s].hcode, s < 4 ? uint64_t(100 + s) : 0u);
    EXPECT_EQ(td.td_predicted[s], s < 3 ? 1 : 0);
  }
  td.td_leaf[MAX_GAME - 1].hcode = 7;
  td.td_predicted[MAX_GAME - 1] = 1;
  ASSERT_TRUE(set_fen(MIDDLE_GAME));
  for (int s : {0, 1, 2, MAX_GAME - 1}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(td.td_leaf[s].hcode, 0u);
    EXPECT_EQ(td.td_predicted[s], 0);
  }
}

// The end-of-search step runs the learner, and disarms it, only after a search of a game in
// which the engine sees itself mated: never for analysis, a test suite or a ponder search, nor
// for a half-move outside the record.
TEST_F(td_samples_test, the_learner_runs_only_after_a_mated_search_of_the_game) {
  struct trigger_case {
    const char* name;
    int change_score, half_move, analysis, test, pondering, armed;
    bool runs;
  };
  const int MATED = 2 - MATE;
  const trigger_case cases[] = {
      {"mated", MATED, 10, 0, 0, 0, 1, true},
      {"mated at the last half-move", MATED, 5998, 0, 0, 0, 1, true},
      {"at the threshold", -MATE_THRESHOLD, 10, 0, 0, 0, 1, false},
      {"not armed", MATED, 10, 0, 0, 0, 0, false},
      {"analysis", MATED, 10, 1, 0, 0, 1, false},
      {"test suite", MATED, 10, 0, 1, 0, 1, false},
      {"ponder search", MATED, 10, 0, 0, 1, 1, false},
      {"half-move 0", MATED, 0, 0, 0, 0, 1, false},
      {"after half-move 5998", MATED, 5999, 0, 0, 0, 1, false},
  };
  const private_score_file file;
  ASSERT_TRUE(set_fen(MIDDLE_GAME));
  for (const trigger_case& c : cases) {
    SCOPED_TRACE(c.name);
    file.forget();
    tree_search& t = game.ts;
    t.change_score = c.change_score;
    t.root_half_move = c.half_move;
    t.root_wtm = WHITE;
    t.analysis_mode = c.analysis;
    t.test_mode = c.test;
    t.pondering = c.pondering;
    game.learn_armed = c.armed;
    learning_after_search(&t, &game);
    EXPECT_EQ(file.written(), c.runs);
    EXPECT_EQ(game.learn_armed, c.runs ? 0 : c.armed);
    EXPECT_EQ(game.learning, 0);
  }
}

// A ponder search that sees the engine mated does not learn; when the opponent then plays the
// pondered reply and the engine's search returns the ponder search's move at once, it does.
TEST_F(td_samples_test, a_ponder_hit_learns_from_the_mated_ponder_search) {
  const private_score_file file;

  // White's Kg6 leaves Black one pawn move, after which the queen mates.
  ASSERT_TRUE(set_fen("7k/5Q2/8/1p4K1/8/8/8/8 w"));
  search_current(1);  // links the tree to the game
  game.learn_armed = 1;
  game.ts.max_depth = 4;
  game.ts.pc[0][1] = find_move(game.pos, "g5g6");
  // A ponder search stops when standard input is readable: let it read an empty pipe.
  int quiet[2];
  ASSERT_EQ(pipe(quiet), 0);
  const int saved_input = dup(0);
  dup2(quiet[0], 0);
  game.ts.pondering = 1;
  game.ts.search(game.pos, 1, game.half_move + 1, &game);
  game.ts.pondering = 0;
  dup2(saved_input, 0);
  close(saved_input);
  close(quiet[0]);
  close(quiet[1]);
  ASSERT_EQ(game.ts.ponder_done, 1);
  ASSERT_LT(game.ts.change_score, -MATE_THRESHOLD);
  EXPECT_EQ(game.learn_armed, 1);
  EXPECT_FALSE(file.written());

  record("g5g6");
  game.ts.ponder_time = 1000;  // enough for the target: the ponder search's move is returned
  const move m = game.ts.search(game.pos, 1, game.half_move, &game);
  EXPECT_EQ(coord(m), "b5b4");
  EXPECT_EQ(game.learn_armed, 0);
  EXPECT_TRUE(file.written());
}

// A learning pass changes piece values in the middle of a game whose material is unbalanced; the
// game plays on with the balance it had, and the build with position checks searches it through.
TEST_F(td_samples_test, a_learning_pass_that_changes_a_piece_value_leaves_the_game_playable) {
  const private_score_file file;
  // The weights that the pass learns are put back at the end.
  struct weights_kept {
    std::vector<int> saved{scores, scores + SCORE_ENTRIES};
    ~weights_kept() {
      std::copy(saved.begin(), saved.end(), scores);
      set_scores();
    }
  } kept;

  // White's samples in slots 0 and 2: two knights against a rook, then a lost queen down; the
  // fall between them pulls the knight's value down.
  const char* const LEAVES[2] = {"r3k3/8/8/8/8/8/8/1N2K1N1 w - -", "q3k3/8/8/8/8/8/8/4K3 w - -"};
  position leaf[2];
  int score[2];
  game.learning = 1;
  for (int j = 0; j < 2; j++) {
    ASSERT_TRUE(set_fen(LEAVES[j]));
    leaf[j] = game.pos;
    score[j] = game.pos.score_pos(-MATE, MATE, &game);
  }
  game.learning = 0;

  // The game, White's extra knight at half-move 5, set up before the samples go in: a set-up
  // forgets them.
  ASSERT_TRUE(set_fen("4k3/8/8/8/8/8/8/1N2K3 w - -"));
  game.half_move = 5;
  for (int j = 0; j < 2; j++) {
    td.td_leaf[2 * j] = leaf[j];
    td.td_score[2 * j] = score[j];
  }
  const int knight = value[KNIGHT];
  ASSERT_EQ(game.pos.material, knight);
  tree_search& t = game.ts;
  t.change_score = 2 - MATE;
  t.root_half_move = 5;
  t.root_wtm = WHITE;
  game.learn_armed = 1;
  learning_after_search(&t, &game);
  ASSERT_TRUE(file.written());
  ASSERT_NE(value[KNIGHT], knight);

  record("b1c3");
  EXPECT_EQ(game.pos.material, -knight);
  const move m = search_current(3);
  EXPECT_FALSE(m.is_null());
  EXPECT_EQ(game.pos.material, -knight);
}

}  // namespace
