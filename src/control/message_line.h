// The line a start-up message leaves open. "Error(NoParFile--Using defaults)" has no line end of
// its own, since the console's banner that follows it begins with one; any other text printed
// first (another start-up message, or whatever xboard mode prints first) ends that line, so
// that nothing is read as part of the message.
#ifndef CORVANE_CONTROL_MESSAGE_LINE_H
#define CORVANE_CONTROL_MESSAGE_LINE_H

// 1 while a message's line is open.
extern int message_line_open;
// Ends the open message line, if there is one. A prompt's open line is left alone: the answer
// typed to it follows.
void end_message_line();

#endif
