// Which form of the engine this library is built for. The console form and the learning form
// share every source file; the learning form has its own keys, evaluation, hash tables, book
// records and score file. A difference of a line branches on this constant with `if constexpr`;
// a wholesale difference is a source file of its own that the build selects.
#ifndef CORVANE_BOARD_FORM_H
#define CORVANE_BOARD_FORM_H

#ifndef CORVANE_LEARNING_FORM
#define CORVANE_LEARNING_FORM 0
#endif

inline constexpr bool learning_form = CORVANE_LEARNING_FORM != 0;

#endif
