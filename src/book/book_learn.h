// Book learning (learning form only). The main-book moves picked in a game (for the engine's own
// moves, for the replies its ponder searches predict and for hints) are remembered with the
// record as read, its record number and the file it came from. Once the game has left the book
// and a search scores beyond five pawns either way, each remembered record gains or loses one
// learned win in that file; a credit is taken back when a later search of the same game falls
// below minus five pawns. The next games' choice weighs those moves by 1.1 raised to their wins.
#ifndef CORVANE_BOOK_BOOK_LEARN_H
#define CORVANE_BOOK_BOOK_LEARN_H

#include <cstdint>
#include <string>

#include "book/book_file.h"
#include "control/game_rec.h"

// Slots of the remembered list: picks beyond them are not remembered.
constexpr int LEARN_BOOK_SLOTS = 100;
// Scores of change_score (1/100 pawn) beyond which a game's book moves are credited or debited.
constexpr int BOOK_LEARN_THRESHOLD = 500;
// A credit raises a record's wins only while they are at most this.
constexpr int BOOK_LEARN_RAISE_LIMIT = 22;

// One remembered main-book pick.
struct learned_pick {
  book_rec rec;       // the record as read when picked (wins follow the learning in memory)
  int64_t index = 0;  // its record number when picked
  std::string path;   // the book file it was read from
};

// Appends a main-book pick to the game's list while the list is open (learn_count 0 or more) and
// has a free slot; otherwise the pick is not remembered.
void remember_book_pick(game_rec* g, const book_rec& r, int64_t index, const std::string& path);

// Entry i (0 <= i < LEARN_BOOK_SLOTS) of the remembered list.
const learned_pick& remembered_pick(int i);

// Learns from the first learn_count remembered picks: result 1 credits them (one more win for a
// record whose wins are at most 22), 0 debits them after a loss and -1 takes a credit back (one
// win less each). Each record is written into the file it was read from, found by its key (at
// its remembered place, else by a lookup; a record no longer there is skipped); only its wins
// change, and the file never grows. A file that cannot be opened or written prints
// "\nError(NoBookUpdate)" and ends the update; so does a file that holds only text (see
// file_holds_only_text), which is left as it is and named with the reason:
// "\nError(NoBookUpdate--not a book file: NAME holds only text)".
void book_learn(int result, game_rec* g);

// The end-of-search step: with book learning on in the game and in the settings, and after a
// search that was neither a ponder search, an analysis nor a test-suite search, credits, debits
// or takes back the game's book moves by the search's change_score, and closes the list.
void book_learning_after_search(const tree_search* ts, game_rec* g);

#endif
