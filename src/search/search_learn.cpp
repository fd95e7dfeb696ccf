// The learning form's end-of-search step. Book learning and evaluation learning hang here; until
// they exist the step does nothing.
#include "search/search.h"

void learning_after_search(tree_search* ts, game_rec* g) {
  (void)ts;
  (void)g;
}
