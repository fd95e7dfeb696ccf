// What the board window decides without the toolkit: the geometry of the nine board sizes and
// the hit tests, the window titles, the text of a dropped move, the time-control and set-up
// dialogues' parsing, undo's bound, the hint, and the exported game text. The window's
// callbacks (board_window.cpp, menus.cpp) only call these and show the results.
#ifndef CORVANE_GUI_BOARD_LOGIC_H
#define CORVANE_GUI_BOARD_LOGIC_H

#include <string>

#include "board/position.h"

struct game_rec;

// Rows of bsizes: image size, square pitch, grid bar width, window size, image offset.
extern const int bsizes[9][5];
enum { BOARD_SIZES = 9, START_SIZE = 4 };

// The current geometry: row SZ of bsizes (0 largest .. 8 smallest).
extern int SZ, ISIZE, BOXSIZE, BORDER, BOARDSIZE, BMOFFSET;
// Makes row sz current; rows outside 0..8 change nothing. Returns 1 when the row changed.
int set_board_size(int sz);

// Window position of the top-left corner of the piece image of square.
int squarex(int square, int flipped);
int squarey(int square, int flipped);
// The square whose box (BOXSIZE square at its image position) holds the window point, or -1.
int square_at(int x, int y, int flipped);
// The first square (0..63) holding a piece whose box holds the point, or -1.
int grab_square(const position& p, int x, int y, int flipped);

// The move text of a drop from square to square in coordinate notation ("e2e4").
std::string drop_move_text(int from, int to);

// Window titles.
enum title_kind {
  TITLE_START,      // "Corvane"
  TITLE_THINKING,   // while the engine searches its move
  TITLE_NORMAL,     // after a move, when pondering ends, after loading a game
  TITLE_CHECK,      // the side to move is in check
  TITLE_PONDERING,  // while the engine ponders
  TITLE_GAME_OVER,  // a move ended the game
  TITLE_UNDO        // after Undo
};
// A title names the last move only when lastmove holds one.
std::string window_title(title_kind kind, int wtm, const char* lastmove, const char* result_text);
// The title that fits the game after a move: game over, check (unless autoplay), or normal.
std::string title_after_move(const game_rec& g, int autoplay);
// The title of kind for the game g, except that an ended game shows its game-over title whatever
// the kind: so every command that leaves an ended game on the board (Load Game, Undo, Setup
// Board) says that it is over, as the move into it did.
std::string game_title(const game_rec& g, title_kind kind);

// The toolkit's input box keeps at most this many characters of what is typed or pasted (its
// default maximum size) and drops the rest without a word. A text that reaches it, counted in
// bytes (a character is one byte or more), may have been cut, so the dialogues refuse it whole.
enum { INPUT_BOX_LIMIT = 32767 };

// The generic time control typed as "moves base increment" (base in minutes): each number that
// is given and in range replaces the game's own; returns the message that shows the result. A
// text of INPUT_BOX_LIMIT bytes or more changes nothing and is said to be too long.
std::string apply_time_control(const char* text, game_rec& g);

// The fields of a typed set-up text; a missing side is 'w', missing castling and en-passant
// fields are "-". The fifth and sixth words, the counters of a six-field FEN, are empty when the
// text has none.
struct setup_fields {
  std::string board;
  char side = 'w';
  std::string castling = "-";
  std::string en_passant = "-";
  std::string half_move_clock;
  std::string move_number;
};
setup_fields split_setup(const char* text);

// New Game: the standard start with the human playing White, the book on (unless analysing), the
// book's miss count, the clocks and the game's result reset, and no pondered move or last move
// kept.
void start_new_game(game_rec& g);

// Setup Board: sets the game up from the typed text; 1 when accepted. A refusal prints nothing,
// leaves the game as it was and gives its reason in *why; a text of INPUT_BOX_LIMIT bytes or
// more is refused as too long. A position that is mate or stalemate ends the game at once.
int set_up_game(game_rec& g, const char* text, const char** why);

// Ends the game when its side to move has no legal move (a set-up or loaded position that is
// mate or stalemate) with the result that a move into that position records; a game that is over
// already keeps its result. 1 when the game is over now. g is the global game, whose end the move
// maker records.
int end_game_without_moves(game_rec& g);

// Names in g.lastmove the move that led to the current position, after moves were taken back;
// empty when none was played since the set-up.
void name_last_move(game_rec& g);

// "Use Opening Book": switches the book off or on; switched on, the count of searches that found
// no book move starts again.
void toggle_book(game_rec& g);

// Half-moves that Undo takes back: the last two, or fewer when fewer were played.
int undo_count(const game_rec& g);
// Undo: takes back undo_count(g) half-moves, the human's last move and the engine's reply, and
// names the move that led to the position now on the board. The human goes on playing the side
// it played: the exported names, the side a saved game records and the side the engine takes
// stay as they were. Returns the half-moves taken back. g is the global game, which takeback
// replays.
int undo_moves(game_rec& g);

// The hint for the side to move: the move being pondered or pondered last, else the book's
// move (when the book is on), else the reply the last search expected; only a legal move of the
// current position counts. The null move when there is none.
move choose_hint(game_rec& g);

// A name in the file chooser's name field, made absolute. A relative name is taken in the
// chooser's directory, not in the working directory, with the cursor and the selection moved
// along; only "~" alone or a name beginning with "~/" is left for the chooser to expand into the
// home folder. in_directory: the name is that of a file straight inside directory. as_typed: the
// name holds a ~ or a $, which the chooser would expand wherever it stands (a word after it
// taken as a user's or a variable's name); such a name is to be taken as it stands.
struct chooser_name {
  std::string text;
  int position = 0;
  int mark = 0;
  bool in_directory = false;
  bool as_typed = false;
};
chooser_name anchor_chooser_name(const std::string& directory, const std::string& text,
                                 int position, int mark);

// "~" alone or a name beginning with "~/": a name in the home folder.
bool names_home(const std::string& text);
// Such a name with its "~" replaced by the home folder home; any other name as it is.
std::string in_home_folder(const std::string& text, const std::string& home);

// A message with a text of the user's (a file name) made fit for the window's message boxes, which
// grow with the longest line of their text and with the number of its lines, and take an '@' for
// the start of a symbol: lines of at most MESSAGE_COLUMNS columns, broken between words, or inside
// a word longer than a line (a tab reaches the next multiple of eight columns and a control
// character takes two, as the box draws them; a byte of no whole UTF-8 character is a character
// of its own); a word of more than MESSAGE_WORD_LIMIT characters keeps its start and its end around
// "..."; of more than MESSAGE_LINES lines, the first and the last ones around a line "..."; every
// '@' doubled, which the box draws as one. So the box, the reason after a long name, and its
// button stay on the screen.
enum { MESSAGE_COLUMNS = 60, MESSAGE_WORD_LIMIT = 6 * MESSAGE_COLUMNS, MESSAGE_LINES = 12 };
std::string readable_message(const std::string& text);

// The exported game: four tag lines, the result line, an empty line, the numbered moves (a line
// break after every eighth half-move) and the result again with a line end.
std::string export_text(const game_rec& g);

#endif
