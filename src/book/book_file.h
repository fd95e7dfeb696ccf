// Book files: the record, its byte layout, where the two books are looked for, and the lookup of
// the record for a position and a move.
//
// A record names the position a book move leads to, by that position's hash key, with the counts
// gathered when the book was built. A file is nothing but records sorted by key (unsigned), each
// key once, with no header. Records are read and written field by field, little-endian, so the
// files are the same on every platform whatever the compiler's struct layout.
#ifndef CORVANE_BOOK_BOOK_FILE_H
#define CORVANE_BOOK_BOOK_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "board/form.h"
#include "board/position.h"

// The width of the counting fields: unsigned 16-bit in the console form, signed 32-bit in the
// learning form (whose records have no losses and carry four bytes of padding).
using book_count_t = std::conditional_t<learning_form, int32_t, uint16_t>;

struct book_rec {
  uint64_t key = 0;         // hash key of the position after the move
  book_count_t score = 0;   // how often the move was counted; 0 (or less) means never play
  book_count_t gambit = 0;  // gambit flag, set in the editor
  book_count_t wins = 0;    // games the engine won after the move
  book_count_t losses = 0;  // games the engine lost after the move (console form only)
};

// Bytes of one record in a file: 16 in the console form, 24 in the learning form.
constexpr int BOOK_REC_SIZE = learning_form ? 24 : 16;
// The largest value a counting field holds.
constexpr int64_t BOOK_COUNT_MAX = learning_form ? INT32_MAX : UINT16_MAX;

// The record codec: the one place that knows the byte layout.
void encode_book_rec(const book_rec& r, unsigned char* out);  // BOOK_REC_SIZE bytes
book_rec decode_book_rec(const unsigned char* in);

// One record at the stream's position; false on a short read or a failed write.
bool read_book_rec(std::FILE* f, book_rec* r);
bool write_book_rec(std::FILE* f, const book_rec& r);

// 64-bit file positioning (byte offsets beyond 2 GB included); 0 on success, as fseek.
int book_seek(std::FILE* f, int64_t offset, int whence);
int64_t book_tell(std::FILE* f);

// Number of whole records in the open file (a trailing partial record is never read); the stream
// is left at the start of the file.
int64_t book_record_count(std::FILE* f);

// Whether the open file holds only text, read from its start (the stream is left there): it is
// not empty, and each of its bytes is printable ASCII (0x20..0x7E), one of the white-space
// characters tab, line feed, vertical tab, form feed and carriage return, or part of a
// well-formed UTF-8 character from U+00A0 up (no C1 control, overlong form or surrogate, none
// cut off at the end). False as well when the file cannot be read.
//
// Such a file is no book of either form: a book's keys are random 64-bit numbers, and every
// record the program makes holds zero bytes (the learning form's padding is 0 in every record; a
// built record's gambit flag is 0, and a record the editor adds has no wins or losses). The
// reading stops at the first byte that is not text, which in a book comes within its first
// record.
bool file_holds_only_text(std::FILE* f);

// The reason why the open file name is no book because it holds only text ("NAME holds only
// text"), or an empty string when it does not.
std::string book_text_fault(std::FILE* f, const std::string& name);

// Why the file name cannot be a book of this form, or an empty string when it can be one: it is
// no regular file, cannot be read, its size is not a whole number of records, a record's key is
// below the key before it, or it holds only text (see file_holds_only_text). An empty file is a
// book without records. The file is read in blocks of records, never past the size it had when
// the check began.
std::string book_file_fault(const std::string& name);

// Opens the book file name for binary reading: in the program directory first, then in the
// working directory. Null when neither opens; only a regular file is opened (a FIFO, a socket or
// a device in a book's place is not), so that no move waits on it. *opened (when given) gets the
// path that opened.
std::FILE* open_book(const char* name, std::string* opened = nullptr);

// Looks up the record of key among count records: true when found, with *r the record and the
// stream at its start; false when not found, with r->key set to key and the other fields those of
// the last record read. *index gets the found record's number (or the place the key would take).
bool find_key(uint64_t key, int64_t count, book_rec* r, std::FILE* f, int64_t* index = nullptr);

// Looks up the record of the position that m produces in p, as find_key does; 0 at once, with
// *buffer and the stream untouched, when m is illegal in p. Returns 1 when found.
int find_record(const position& p, move m, int64_t count, book_rec* buffer, std::FILE* f);

// Record number of the record the last successful find_record found.
extern int64_t book_found_index;

// Orders two records by key, unsigned: -1, 0 or 1.
int comp_book_rec(const void* a, const void* b);

#endif
