// The learning form's end-of-search step. Book learning and evaluation learning hang here; until
// they exist the step does nothing.
#include "book/book_learn.h"
#include "search/search.h"

void learning_after_search(tree_search* ts, game_rec* g) {
  book_learning_after_search(ts, g);
  (void)ts;
  (void)g;
}
