// The board window's pop-up menus and their callbacks.
#ifndef CORVANE_GUI_MENUS_H
#define CORVANE_GUI_MENUS_H

#include <FL/Fl_Menu_Item.H>

class Fl_Widget;

extern Fl_Menu_Item menu[];        // idle
extern Fl_Menu_Item pondermenu[];  // while the engine ponders
extern Fl_Menu_Item busymenu[];    // while the engine searches its move
extern Fl_Menu_Item time_menu[];

extern int FLTK_post;  // the Search Output window has been opened

void quit_cb(Fl_Widget*, void*);
// The board window's own callback: closing the window quits; Escape does nothing.
void window_cb(Fl_Widget*, void*);
// Gives the check-box items the marks of the engine's state: the search switches the book off by
// itself after three searches without a book move.
void sync_menu_marks();
// Appends engine text to the Search Output window when it is open.
void search_output_append(const char* text);

#endif
