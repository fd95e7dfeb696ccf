// Names and kinds of files: what stands under a name, where a name leads through links, the name
// of a new file beside another, and the separators of folders in paths.
#ifndef CORVANE_CONTROL_FILE_NAMES_H
#define CORVANE_CONTROL_FILE_NAMES_H

#include <string>

// The reason that what stands under a name with mode bits mode is not read or written as a file,
// or null when it is a regular file (or, with devices, a device).
const char* not_a_file_reason(unsigned mode, bool devices);

// The name of a new file beside target: target's own name followed by tail, the name cut short
// where the two together would be longer than the folder's file system allows, or make a path
// longer than the system takes, so that every name the system takes for target has a temporary
// name beside it. A cut never splits a character of several bytes.
std::string name_beside(const std::string& target, const std::string& tail);

#ifndef _WIN32
// The file path names once symbolic links are followed (a relative link counts from the folder
// of the link); path itself when it is no link or names nothing. False for a loop of links.
bool follow_links(const std::string& path, std::string* real);
#endif

// True when the names a and b lead to one file that exists (through links, or a relative and an
// absolute name).
bool same_file(const std::string& a, const std::string& b);

// A character that ends a folder's name in a path: '/', and on Windows the backslash as well;
// elsewhere a backslash is a character of names like any other.
bool is_path_separator(char c);
// The place of the last such character in path, or std::string::npos.
std::string::size_type last_path_separator(const std::string& path);
// A path that names its file without the working folder: from the root (on Windows also one
// that starts with a drive, "c:").
bool is_absolute_path(const std::string& path);

#endif
