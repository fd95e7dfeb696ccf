// Game control: start-up, the parameter file and the command line, the main loop, the command
// interpreter, the move maker and saved games.
#ifndef CORVANE_CONTROL_CONTROL_H
#define CORVANE_CONTROL_CONTROL_H

#include <istream>
#include <string>

#include "board/position.h"

// Program directory and parameter file.

// Sets exec_path from the program's path: up to and including its last '/' or '\'; empty
// without one, "./" when that separator comes first. A folder name too long for exec_path is
// reported and leaves it empty.
void set_program_directory(const char* argv0);
// The start-up before the command line is applied: program directory, hash tables, attack
// tables, parameter file (and the learning form's score file), random seeds, tablebases, the
// starting position and the log.
void start_up(const char* argv0);
// Reads search.par from the program directory, else from the working directory. A file that is
// there but cannot be read (denied, a folder, a FIFO) is reported with its reason, and the next
// place is tried; "Error(NoParFile--Using defaults)" when there is none at all.
void read_param_file();
// Applies the key-value pairs of a parameter file. Returns 1 when the HASH key was given (the
// caller then re-sizes the tables for HASH_SIZE). A number outside its key's range is refused
// with a line that names the key, and the rest of its line is skipped as after a bad value; the
// playing strength alone is held to its range, with a line that says so.
int read_params(std::istream& in);
// The range of the numbers accepted for a parameter-file key or a setvalue label of this form,
// which every way of setting it applies: search.par, setvalue, the command line and `option`.
// False when key names no number.
bool setting_range(const char* key, double* low, double* high);
// Applies the command-line arguments. Returns -1 to go on, else the exit status of a run that
// ends here (the test argument).
int apply_arguments(int argc, char** argv);

// Hash tables: frees them and sizes and allocates them for |mb| megabytes (HASH_SIZE).
void resize_hash(long long mb);

// Main loop and commands.

// Runs turns until tcount falls below 1.
void main_loop();
// Interprets the word in response, reading its arguments from standard input.
void parse_command();
// Ends the run as quit does: the game is over and the main loop stops.
void end_input();

// Plays game.best as the human's move, or searches and plays the engine's move, with the clocks,
// the announcement and the game-end tests. Returns 1 when a move was played (the caller then
// advances game.half_move), 0 when none was.
int make_move();
// 1 when m is one of p's moves and its legality test accepts it.
bool legal_move(const position& p, move m);
// Time target in centiseconds for a move of the side whose clock shows tl centiseconds, from the
// time control and the pondering setting; with `st` set, its allowance per move.
int time_target(float tl);
// The result of the position after its side to move has no move: prints and records the mate or
// stalemate line. Returns 1 when the game ended so.
int announce_no_move(position& p);

// Saved games: the save dialogue, and the writer it uses. write_game returns 0 when the file
// could not be created or written, with *error (when given) saying why. game_text is the text
// of g as saved: the header, the moves in SAN with move numbers replayed from the set-up
// position (four full moves to a line, up to a recorded move that does not fit its position; a
// side switch shows as the null move "--" of the side passed over) and result.
void save_game();
std::string game_text(const game_rec& g, const char* event, const char* date, const char* white,
                      const char* black, const std::string& result);
int write_game(const char* file, const char* event, const char* date, const char* white,
               const char* black, std::string* error = nullptr);

#endif
