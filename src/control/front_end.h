// The engine's only calls into the program that links it. The console programs and the
// tests link the console front end (control/console_front.cpp); the graphical program links the
// window's. Nothing else of the engine knows which front end it runs under.
#ifndef CORVANE_CONTROL_FRONT_END_H
#define CORVANE_CONTROL_FRONT_END_H

struct tree_search;

// The poll of a running search and of the move maker: 1 when the caller should stop (input is
// waiting, or the front end asks for a stop). The tree calls it (with its time test) at the nodes
// front_end_poll_due picks, the search driver after every iteration.
int inter(const tree_search* ts);

// 1 when the tree's node just counted is one at which the search tests its time and polls.
int front_end_poll_due(const tree_search& ts);

// Every text the engine writes for its log (thinking lines, moves, results). The front end
// writes it to the log (log_write) and may show it as well.
void write_out(const char* text);

// 1 when write_out has somewhere to put the search's lines: the log is written, or the front end
// shows them. The search makes those lines only then.
int write_out_wanted();

#endif
