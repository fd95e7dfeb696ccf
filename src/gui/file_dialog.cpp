// The toolkit's file chooser completes the name field while it is typed in, and before that
// makes a relative name absolute against the working directory, putting the cursor back at the
// start of the field: the next key then lands in front of the path ("x" becomes "/run/x", then
// "y/run/x"). Its handler also changes the listed directory whenever the text names another
// one, rewriting the field under the cursor while a full path is typed. So the name field gets
// a handler of ours in front of the chooser's: a relative name is anchored in the listed
// directory with the cursor where it was, and the chooser's own handler (completion, and on
// Enter the change of directory or the choice) runs only for a name straight inside the listed
// directory, or on Enter. The chooser also expands a ~ or a $ wherever it stands in the name (the
// word after it taken as a user's or a variable's name) and then selects the whole field, so a
// name that holds one, other than the home folder's "~" or "~/...", never reaches its handler:
// Enter takes such a name as it stands. The OK button takes the field as it stands too, where the
// chooser's Enter expands the home folder's "~": a handler of ours in front of the button's
// expands it first.
#include "gui/file_dialog.h"

#include <sys/stat.h>

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include "control/file_names.h"
#include "gui/board_logic.h"

namespace {

Fl_File_Chooser* chooser = nullptr;
Fl_File_Input* name_field = nullptr;
Fl_Callback* chooser_name_cb = nullptr;  // the chooser's own handler of its name field
void* chooser_name_data = nullptr;
Fl_Callback* chooser_ok_cb = nullptr;  // the chooser's own handler of its OK button

// The first widget of type T among the widgets of group and its groups.
template <class T>
T* find_widget(Fl_Group* group) {
  for (int i = 0; i < group->children(); i++) {
    Fl_Widget* w = group->child(i);
    if (T* found = dynamic_cast<T*>(w)) return found;
    if (Fl_Group* g = w->as_group())
      if (T* found = find_widget<T>(g)) return found;
  }
  return nullptr;
}

// Enter on a name the chooser is not to see, done as the chooser does it: a folder is listed, and
// a file is chosen (for Load Game, one that exists).
void take_name_as_typed(const std::string& path) {
  if (fl_filename_isdir(path.c_str())) {
    chooser->directory(path.c_str());
    return;
  }
  if (!(chooser->type() & Fl_File_Chooser::CREATE) && fl_access(path.c_str(), 0) != 0) {
    fl_alert("%s", Fl_File_Chooser::existing_file_label);
    return;
  }
  chooser->hide();
}

void typed_name_cb(Fl_Widget* w, void* data) {
  Fl_File_Input* in = static_cast<Fl_File_Input*>(w);
  const char* dir = chooser->directory();
  const chooser_name n =
      anchor_chooser_name(dir ? dir : "", in->value() ? in->value() : "", in->position(), in->mark());
  if (n.text != (in->value() ? in->value() : "")) {
    in->value(n.text.c_str());
    in->position(n.position, n.mark);
  }
  const int key = Fl::event_key();
  const bool enter = (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) &&
                     (key == FL_Enter || key == FL_KP_Enter);
  if (n.as_typed) {
    if (enter) take_name_as_typed(n.text);
    return;
  }
  if (enter || n.in_directory) chooser_name_cb(w, data);
}

// OK with a name in the home folder: the "~" expanded as the chooser expands it on Enter, so
// that the name does not stand for a file or folder "~" in the working folder.
void ok_button_cb(Fl_Widget* w, void* data) {
  const std::string text = name_field->value() ? name_field->value() : "";
  if (names_home(text)) {
    char home[FL_PATH_MAX];
    fl_filename_expand(home, sizeof home, "~");
    name_field->value(in_home_folder(text, home).c_str());
  }
  chooser_ok_cb(w, data);
}

// Makes the chooser on first use and puts our handlers in front of its name field's and its OK
// button's.
Fl_File_Chooser* the_chooser(const char* directory, const char* pattern, int type, const char* title) {
  if (chooser) return chooser;
  chooser = new Fl_File_Chooser(directory, pattern, type, title);
  Fl_Window* window = chooser->previewButton->window();
  name_field = window ? find_widget<Fl_File_Input>(window) : nullptr;
  if (name_field) {
    chooser_name_cb = name_field->callback();
    chooser_name_data = name_field->user_data();
    name_field->callback(typed_name_cb, chooser_name_data);
    Fl_Return_Button* ok = find_widget<Fl_Return_Button>(window);
    if (ok) {
      chooser_ok_cb = ok->callback();
      ok->callback(ok_button_cb, ok->user_data());
    }
  }
  return chooser;
}

}  // namespace

std::string choose_file(const char* title, const char* pattern, const std::string& start, bool create) {
  const size_t slash = last_path_separator(start);
  const std::string directory = slash == std::string::npos ? "." : start.substr(0, slash + 1);
  const int type = create ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE;
  Fl_File_Chooser* fc = the_chooser(directory.c_str(), pattern, type, title);
  fc->type(type);
  fc->filter(pattern);
  fc->label(title);
  fc->value(start.c_str());
  fc->show();
  while (fc->shown()) Fl::wait();
  const char* chosen = fc->count() ? fc->value() : nullptr;
  return chosen ? chosen : "";
}

namespace {

// The answer of the replace question: set by its buttons, No when the window closes otherwise.
bool replace_answer = false;

void answer_cb(Fl_Widget* w, void* yes) {
  replace_answer = yes != nullptr;
  w->window()->hide();
}

void question_closed_cb(Fl_Widget* w, void*) {
  replace_answer = false;
  w->hide();
}

}  // namespace

// The toolkit's fl_choice makes its second button the one that Enter presses, and its first the
// one that Escape presses; a question whose safe answer is both needs a window of its own. Its
// "No" takes Enter and lies under the pointer, so that a click or a key meant for the file
// dialogue keeps the file; Escape and the window's close button answer No as well.
bool may_replace(const std::string& path) {
  struct stat st;
  if (fl_stat(path.c_str(), &st) != 0 || not_a_file_reason(st.st_mode, false)) return true;

  const std::string text = readable_message(path + " exists already.\nDo you want to replace it?");
  enum { MARGIN = 10, BUTTON_W = 90, BUTTON_H = 23 };
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int text_w = 0, text_h = 0;
  fl_measure(text.c_str(), text_w, text_h);
  const int w = std::max(text_w + 4 * MARGIN, 2 * BUTTON_W + 3 * MARGIN);
  const int h = text_h + BUTTON_H + 4 * MARGIN;

  Fl_Window window(w, h, "Replace File?");
  Fl_Box message(MARGIN, MARGIN, w - 2 * MARGIN, text_h + MARGIN);
  message.label(text.c_str());
  message.labelfont(FL_HELVETICA);
  message.labelsize(FL_NORMAL_SIZE);
  message.align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
  const int buttons_y = h - MARGIN - BUTTON_H;
  Fl_Button yes(w - 2 * (BUTTON_W + MARGIN), buttons_y, BUTTON_W, BUTTON_H, "Yes");
  yes.callback(answer_cb, &yes);
  Fl_Return_Button no(w - BUTTON_W - MARGIN, buttons_y, BUTTON_W, BUTTON_H, "No");
  no.callback(answer_cb, nullptr);
  window.end();
  window.callback(question_closed_cb);
  window.set_modal();
  window.hotspot(&no);

  replace_answer = false;
  window.show();
  no.take_focus();
  while (window.shown()) Fl::wait();
  return replace_answer;
}
