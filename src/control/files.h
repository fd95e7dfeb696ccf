// Replacing a file on disk. Every file the program writes (books, the score file, saved and
// exported games) is written to a temporary file beside its target and then moved over it, so a
// failed write never leaves half a file. This is the only place that moves files.
#ifndef CORVANE_CONTROL_FILES_H
#define CORVANE_CONTROL_FILES_H

#include <string>

// Moves the complete file temp over target (same directory), replacing target when it exists.
// False when that fails, in which case target is untouched and temp is left for the caller.
bool replace_file(const std::string& temp, const std::string& target);

#endif
