// Opening files to load or write them. Every file opened here is a regular file, opened without
// waiting.
#ifndef CORVANE_CONTROL_FILE_OPENING_H
#define CORVANE_CONTROL_FILE_OPENING_H

#include <cstdio>
#include <string>

// Opens path for reading as fopen(path, "rb") does (text mode with text), but only when it is a
// regular file (links followed), and never waits: a FIFO, a socket, a device or a folder in the
// file's place is not opened, where opening or reading would wait on a writer or a device that
// may never give anything. Null when nothing was opened: errno then holds the system's error when
// opening failed (ENOENT when nothing is there), and 0 when the name leads to something that is
// no regular file; *reason (when given) says either ("a FIFO, not a file", "a character device,
// not a file", the system's text for a folder).
std::FILE* open_without_waiting(const std::string& path, std::string* reason = nullptr,
                                bool text = false);

// Opens path for writing from its start, creating it or emptying it as fopen(path, "w") does,
// but only when it is a regular file or nothing yet, and never waits: no FIFO holds the program
// and no device is written. Null when not, with *reason saying why.
std::FILE* open_for_writing(const std::string& path, std::string* reason);

// True when opening path to write (as a stream opens its file) would wait: path is a FIFO that no
// process has open for reading. A file to append to that may also be a FIFO another program reads
// (a log) is tested so before it is opened. Never true on Windows.
bool opening_to_write_waits(const std::string& path);

#endif
