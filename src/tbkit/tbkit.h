// The tablebase access layer: registers the endgame tables of a directory, finds a table from
// the material, computes a position's index in it and reads the value.
//
// The tables are built in memory by retrograde analysis when the directory holds the marker file
// TB_MARKER: every ending of a king and one knight, bishop, rook or queen against a bare king.
//
// Values, from the side to move's view: 0 draw, 32767 - m a win in m moves, -(32766 - m) a loss
// after m moves (-32766: mated now), TB_NO_ANSWER when the table cannot answer (an illegal
// position, an index out of range, a table that is not registered).
#ifndef CORVANE_TBKIT_TBKIT_H
#define CORVANE_TBKIT_TBKIT_H

#include <cstddef>
#include <cstdint>

typedef uint64_t INDEX;

// Piece types of the piece arrays.
enum { TB_PAWN = 1, TB_KNIGHT = 2, TB_BISHOP = 3, TB_ROOK = 4, TB_QUEEN = 5, TB_KING = 6 };

// Index function of a table: (first side's piece array, second side's piece array, en-passant
// square or 64, invert flag). A piece array holds types in entries 0..3 (entry 0 the king) and
// their squares in entries 4..7; unused entries are 0. With invert 1 the position is looked up
// with the board mirrored top to bottom.
typedef INDEX (*PfnCalcIndex)(const int* first, const int* second, int ep, int invert);

constexpr int TB_NO_ANSWER = 32767;
constexpr int TB_MAX_MEN = 3;
constexpr const char* TB_MARKER = "corvane.tb";

// Registers the tables when dir holds TB_MARKER; returns the largest number of men covered,
// 0 when nothing is registered (every earlier registration is dropped then).
int IInitializeTb(const char* dir);

// Closes any open table files and takes buffer as the block cache; 1 when a buffer was given.
int FTbSetCacheSize(void* buffer, size_t bytes);

// Closes the open table files (the in-memory tables keep none open).
void VTbCloseFiles();

// The table for the material counters (White pawns, knights, bishops, rooks, queens, then the
// same for Black): 0 when none is registered, negative when the table holds the material with
// the colours exchanged.
int IDescFindFromCounters(const int* counters);

// Whether table t answers for side to move side (0 the first side, 1 the second).
int FRegisteredFun(int t, int side);

// The index function of table t for side to move side.
PfnCalcIndex PfnIndCalcFun(int t, int side);

// The value of the position with index i in table t, side to move side.
int L_TbtProbeTable(int t, int side, INDEX i);

// Builds the table of a king and one piece of type piece (TB_KNIGHT..TB_QUEEN) against a bare king into
// values, [side to move][(strong king * 64 + weak king) * 64 + piece square], side 0 the strong
// side. Illegal positions get TB_NO_ANSWER.
enum { TB_ONE_PIECE_SIZE = 64 * 64 * 64 };
void tb_build_one_piece(int piece, int16_t* values);

#endif
