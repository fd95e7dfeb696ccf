// The file chooser of Save Game, Load Game and Export PGN: the toolkit's own chooser, with its
// name field made to take a typed name as typed; and the question before a chosen file is
// replaced.
#ifndef CORVANE_GUI_FILE_DIALOG_H
#define CORVANE_GUI_FILE_DIALOG_H

#include <string>

// Shows the chooser titled title, listing the files that match pattern, with start (a path) as
// the name offered; create: the name may be of a file that does not exist yet. Returns the chosen
// path, or an empty text when the chooser was cancelled.
std::string choose_file(const char* title, const char* pattern, const std::string& start, bool create);

// Whether a file chosen to be written may be written: true when no file stands under path (a
// folder or a device is refused by the writer itself), else the window asks whether to replace
// the file, and only Yes gives true. No is the default: Enter, Escape and closing the question
// keep the file.
bool may_replace(const std::string& path);

#endif
