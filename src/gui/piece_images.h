// The piece images of the board window: for each of the nine board sizes, 24 one-bit images of
// that size in XBM layout (rows of whole bytes, lowest bit leftmost, a set bit painted). Groups
// of six (pawn, knight, bishop, rook, queen, king): Black pieces painted white, Black pieces
// painted black, White pieces painted white, White pieces painted black.
#ifndef CORVANE_GUI_PIECE_IMAGES_H
#define CORVANE_GUI_PIECE_IMAGES_H

struct piece_image_set {
  int size;
  const unsigned char* bits[24];
};

extern const piece_image_set builtInBits[9];

#endif
